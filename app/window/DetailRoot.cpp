/*
 * Shows in a stacked layout the pane the AppModel names. Each pane is built on its first selection
 * by makePane and kept in m_panes, so it keeps its state. A paneChanged signal requests a
 * coalesced redraw instead of redrawing at once, and palette changes apply the brand tint again.
 */
#include "app/window/DetailRoot.h"

#include "app/kit/RedrawCoalescer.h"
#include "app/models/AppModel.h"
#include "app/window/BrandTint.h"
#include "app/window/PrintPane.h"
#include "app/window/PrinterPane.h"
#include "app/window/SettingsPane.h"

#include <QEvent>
#include <QStackedLayout>

namespace dotwren {

DetailRoot::DetailRoot(
    AppModel& model, BatchModel& batch, WizardModel& printer, std::function<void()> chooseFiles, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_batch(batch)
    , m_printer(printer)
    , m_chooseFiles(std::move(chooseFiles))
    , m_redraw(new RedrawCoalescer(this, [this] { redraw(); }))
    , m_stack(new QStackedLayout(this))
{
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Tinted before any pane exists, so each pane inherits the highlight as it is added.
    applyBrandTint(*this);
    connect(&m_model, &AppModel::paneChanged, m_redraw, [this] { m_redraw->request(); });
    // The first redraw runs directly, so the column has a pane as soon as it is constructed.
    redraw();
}

void DetailRoot::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyBrandTint(*this);
    QWidget::changeEvent(event);
}

QWidget* DetailRoot::pane() const { return m_stack->currentWidget(); }

void DetailRoot::redraw()
{
    const Pane pane = m_model.pane();
    // Looked up by pane value; a pane already built is shown again instead of being rebuilt.
    auto kept = m_panes.find(pane);
    if (kept == m_panes.end()) {
        kept = m_panes.emplace(pane, makePane(pane)).first;
        // Adding it to the layout reparents the pane into this column, which then owns it.
        m_stack->addWidget(kept->second);
    }
    m_stack->setCurrentWidget(kept->second);
}

QWidget* DetailRoot::makePane(Pane pane)
{
    switch (pane) {
    case Pane::print:
        return new PrintPane(m_model, m_batch, m_chooseFiles);
    case Pane::printer:
        return new PrinterPane(m_model, m_printer);
    case Pane::settings:
        return new SettingsPane(m_model, m_batch);
    }
    // Reached only for a Pane value that none of the cases names; such a value shows a Print pane.
    return new PrintPane(m_model, m_batch, m_chooseFiles);
}

} // namespace dotwren
