#pragma once

#include "app/wizard/steps/StepView.h"

#include <cstddef>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace dotwren {

class WizardModel;

// The add step: putting the printer queue in every print dialog.
class AddStep : public StepView {
public:
    explicit AddStep(WizardModel& model, QWidget* parent = nullptr);

    void refresh() override;

private:
    QString paragraphText() const;
    void rebuild();
    void buildDetails();

    WizardModel& m_model;
    std::size_t m_shownCase = std::size_t(-1);
    QLabel* m_paragraph = nullptr;
    QToolButton* m_disclosure = nullptr;
    QPlainTextEdit* m_details = nullptr;
};

} // namespace dotwren
