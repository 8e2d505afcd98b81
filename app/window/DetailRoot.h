#pragma once

#include "app/models/Pane.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace dotwren {

class AppModel;
class BatchModel;
class RedrawCoalescer;
class WizardModel;

// The print window's right column: the pane the app model selects, filling the column on the window
// background and tinted with the brand colour. A pane is built new each time it is selected.
class DetailRoot : public QWidget {
    Q_OBJECT
public:
    DetailRoot(AppModel& model, BatchModel& batch, WizardModel& printer, std::function<void()> chooseFiles,
        QWidget* parent = nullptr);

    // The pane shown now.
    QWidget* pane() const { return m_pane; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    QWidget* makePane(Pane pane);

    AppModel& m_model;
    BatchModel& m_batch;
    WizardModel& m_printer;
    std::function<void()> m_chooseFiles;
    RedrawCoalescer* m_redraw;
    QWidget* m_pane = nullptr;
    std::optional<Pane> m_shown;
};

} // namespace dotwren
