#pragma once

#include <QWidget>

namespace dotwren {

class AppModel;
class BatchModel;
class Sidebar;
class WizardModel;

// The print window's left column: the sidebar, tinted with the brand colour.
class SidebarRoot : public QWidget {
    Q_OBJECT
public:
    SidebarRoot(AppModel& model, BatchModel& batch, WizardModel& printer, QWidget* parent = nullptr);

    Sidebar* sidebar() const { return m_sidebar; }

protected:
    void changeEvent(QEvent* event) override;

private:
    Sidebar* m_sidebar;
};

} // namespace dotwren
