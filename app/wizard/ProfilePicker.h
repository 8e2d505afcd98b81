#pragma once

#include <QComboBox>

namespace dotwren {

class WizardModel;

// The printer-model menu of the assistant's connect step and the print window's Printer pane: every
// model by its menu name, choosing one selects it on the model.
class ProfilePicker : public QComboBox {
    Q_OBJECT

public:
    ProfilePicker(WizardModel& model, const QString& accessibleName, QWidget* parent = nullptr);

    // Shows the model's printer model, enabled while it may change; sends no choice.
    void showCurrent();

signals:
    // After a choice went to the model, taken or refused: a refused choice must not stay on show.
    void chosen();

private:
    void choose(int index);

    WizardModel& m_model;
};

} // namespace dotwren
