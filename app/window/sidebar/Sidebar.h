#pragma once

#include "app/models/Pane.h"

#include "app/kit/ChoiceList.h"

namespace dotwren {

class AppModel;
class BatchModel;
class RedrawCoalescer;
class SidebarRow;
class WizardModel;

// The print window's list of panes. It selects the app model's pane and always keeps one selected; the
// Print row counts the selected pages and the Printer row tells how the printer stands.
class Sidebar : public ChoiceList {
    Q_OBJECT
public:
    Sidebar(AppModel& model, BatchModel& batch, WizardModel& printer, QWidget* parent = nullptr);

    SidebarRow* paneRow(Pane pane) const;

private:
    void addRow(Pane pane);
    void redraw();
    void showPane();
    void choose();

    AppModel& m_model;
    BatchModel& m_batch;
    WizardModel& m_printer;
    RedrawCoalescer* m_redraw;
};

} // namespace dotwren
