/*
 * Fills a list with one row per pane in Pane::allCases order, so a row's position equals the
 * pane's value. Choosing a row sets the app model's pane, and the model's pane signal goes back
 * through showPane. Activity, error, status, connect and file signals all request a redraw through
 * m_redraw, and redraw sets the Print row's badge, the Printer row's status line and that row's
 * accessible text.
 */
#include "app/window/sidebar/Sidebar.h"

#include "app/kit/Colors.h"
#include "app/kit/RedrawCoalescer.h"
#include "app/models/AppModel.h"
#include "app/models/Color.h"
#include "app/window/sidebar/CountBadge.h"
#include "app/window/sidebar/PrinterStatusLine.h"
#include "app/window/sidebar/SidebarRow.h"
#include "app/wizard/WizardModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace dotwren {

namespace {

// The selected row is a rounded patch of the brand colour; the row's widget draws the rest.
class SelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only selected rows get a background; the row widget draws the symbol and text, so nothing
    // else is painted here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        if (!(option.state & QStyle::State_Selected))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath patch;
        // Inset 4 pixels at the sides and 1 at top and bottom, with 6-pixel corners.
        patch.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 6, 6);
        painter->fillPath(patch, Colors::withOpacity(Color::brand(option.palette), 0.2));
        painter->restore();
    }
};

} // namespace

Sidebar::Sidebar(AppModel& model, BatchModel& batch, WizardModel& printer, QWidget* parent)
    : ChoiceList(parent)
    , m_model(model)
    , m_batch(batch)
    , m_printer(printer)
    , m_redraw(new RedrawCoalescer(this, [this] { redraw(); }))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new SelectionDelegate(this));
    setSpacing(1);
    setAccessibleName(QStringLiteral("Sidebar"));
    viewport()->setBackgroundRole(QPalette::Window);
    // Rows are added in allCases order, which paneRow and choose rely on to map a position to a
    // pane.
    for (Pane pane : Pane::allCases)
        addRow(pane);

    connect(this, &QListWidget::itemSelectionChanged, this, &Sidebar::choose);
    connect(&m_model, &AppModel::paneChanged, this, &Sidebar::showPane);
    // With m_redraw as the receiver context, these connections end when it is destroyed.
    for (auto signal : { &AppModel::activityChanged, &AppModel::lastErrorChanged, &AppModel::statusChanged })
        connect(&m_model, signal, m_redraw, [this] { m_redraw->request(); });
    connect(&m_printer, &WizardModel::connectChanged, m_redraw, [this] { m_redraw->request(); });
    connect(&m_batch, &BatchModel::filesChanged, m_redraw, [this] { m_redraw->request(); });
    // The first selection and the first badge and status are set here, before any model signal
    // arrives.
    showPane();
    redraw();
}

SidebarRow* Sidebar::paneRow(Pane pane) const
{
    // The cast holds because addRow gives every item a SidebarRow.
    return static_cast<SidebarRow*>(itemWidget(item(int(Pane::Value(pane)))));
}

void Sidebar::addRow(Pane pane)
{
    const QString title = QString::fromStdString(pane.title());
    auto* entry = new QListWidgetItem(this);
    entry->setData(Qt::AccessibleTextRole, title);
    auto* shown
        = new SidebarRow(QString::fromStdString(pane.symbol()), title, pane == Pane::printer, pane == Pane::print);
    // The list row takes the widget's hinted size so the two-line Printer row fits.
    entry->setSizeHint(shown->sizeHint());
    setItemWidget(entry, shown);
}

void Sidebar::redraw()
{
    paneRow(Pane::print)->badge()->setCount(m_batch.selectedCount());
    const QString status = printerStatusLine(m_model, m_printer);
    paneRow(Pane::printer)->setStatus(status);
    // The status joins the accessible text, so a screen reader hears for instance "Printer,
    // Searching…".
    item(int(Pane::Value(Pane::printer)))->setData(Qt::AccessibleTextRole, QStringLiteral("Printer, ") + status);
}

void Sidebar::showPane() { showChosen(int(Pane::Value(m_model.pane()))); }

// A row chosen selects its pane; a selection cleared (a click on empty space) keeps the pane as it was.
void Sidebar::choose()
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty()) {
        showPane();
        return;
    }
    const Pane pane = Pane::allCases[row(chosen.first())];
    // When the selection only follows the model, the pane is already equal and nothing is written
    // back.
    if (pane != m_model.pane())
        m_model.setPane(pane);
}

} // namespace dotwren
