#pragma once

#include "app/models/Pane.h"

#include <QWidget>

class QStackedLayout;

#include <functional>
#include <map>

namespace dotwren {

class AppModel;
class BatchModel;
class RedrawCoalescer;
class WizardModel;

// The print window's right column: the pane the app model selects, filling the column on the window
// background and tinted with the brand colour. A pane is built the first time it is selected and then
// kept, so switching back only shows it again.
class DetailRoot : public QWidget {
    Q_OBJECT
public:
    DetailRoot(AppModel& model, BatchModel& batch, WizardModel& printer, std::function<void()> chooseFiles,
        QWidget* parent = nullptr);

    // The pane shown now.
    QWidget* pane() const;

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
    QStackedLayout* m_stack;
    std::map<Pane::Value, QWidget*> m_panes;
};

} // namespace dotwren
