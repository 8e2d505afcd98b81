/*
 * Wraps the sidebar without margins and applies the brand tint on construction and again whenever
 * the widget's or the application's palette changes.
 */
#include "app/window/sidebar/SidebarRoot.h"

#include "app/window/BrandTint.h"
#include "app/window/sidebar/Sidebar.h"

#include <QEvent>
#include <QVBoxLayout>

namespace dotwren {

SidebarRoot::SidebarRoot(AppModel& model, BatchModel& batch, WizardModel& printer, QWidget* parent)
    : QWidget(parent)
    , m_sidebar(new Sidebar(model, batch, printer))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sidebar);
    applyBrandTint(*this);
}

void SidebarRoot::changeEvent(QEvent* event)
{
    // Reapplied on both kinds of palette change, so the tint follows a switch between light and
    // dark.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyBrandTint(*this);
    QWidget::changeEvent(event);
}

} // namespace dotwren
