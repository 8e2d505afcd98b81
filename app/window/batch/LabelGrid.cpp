#include "app/window/batch/LabelGrid.h"

#include "app/kit/AccessibleRenewal.h"
#include "app/window/PaneInset.h"
#include "app/window/batch/LabelGridAccessible.h"
#include "app/window/batch/LabelGridModel.h"
#include "app/window/batch/LabelTileDelegate.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace dotwren {

namespace {

constexpr int spinnerInterval = 100;
// How far a tall label's remove button reaches above its cell.
constexpr int removeOverhang = 16;
// The grid's space below its last row: the row spacing that every cell carries, and this much more.
constexpr int extraBelow = 32 - LabelTileDelegate::rowSpacing + LabelTileDelegate::cellTop;

} // namespace

LabelGrid::LabelGrid(BatchModel& batch, QWidget* parent)
    : QListView(parent)
    , m_tiles(new LabelGridModel(batch, this))
    , m_delegate(new LabelTileDelegate(this))
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    setItemDelegate(m_delegate);
    setModel(m_tiles);
    setAccessibleName(QStringLiteral("Labels"));
    installLabelGridAccessible();
    renewAccessible(this);
    updateColumns();
    updateSpinner();
}

void LabelGrid::reload()
{
    const int currentRow = currentIndex().row();
    const std::optional<LabelGridModel::TileKey> current
        = currentRow >= 0 ? std::optional(m_tiles->key(currentRow)) : std::nullopt;
    m_tiles->reload();
    if (hoveredRow() >= m_tiles->rowCount())
        setHoveredRow(-1);
    updateSpinner();
    if (m_removal)
        keepCurrentAfterRemoval();
    else
        keepCurrent(current, currentRow);
    reportToggled();
}

// Rebuilt tiles lose the current one: the tile that was current stays so, else the one in its place, else
// the first, so that Space and Delete always have a tile to act on.
void LabelGrid::keepCurrent(const std::optional<LabelGridModel::TileKey>& key, int row)
{
    if (currentIndex().isValid() || m_tiles->rowCount() == 0)
        return;
    int kept = key ? m_tiles->rowOf(*key) : -1;
    if (kept < 0)
        kept = std::clamp(row, 0, m_tiles->rowCount() - 1);
    setCurrentIndex(m_tiles->index(kept));
}

int LabelGrid::columnsFor(int width)
{
    const int room = width - 2 * paneInset + LabelTileDelegate::columnSpacing;
    return std::max(1, room / (minColumnWidth + LabelTileDelegate::columnSpacing));
}

int LabelGrid::columnWidthFor(int width)
{
    const int columns = columnsFor(width);
    const int room = width - 2 * paneInset - (columns - 1) * LabelTileDelegate::columnSpacing;
    return std::clamp(room / columns, minColumnWidth, maxColumnWidth);
}

int LabelGrid::columnWidth() const { return m_delegate->columnWidth(); }

QRect LabelGrid::boxRect(int row) const { return m_delegate->box(visualRect(m_tiles->index(row))); }

QRect LabelGrid::removeButtonRect(int row) const
{
    return m_delegate->removeButton(visualRect(m_tiles->index(row)), m_tiles->tile(row)).toRect();
}

void LabelGrid::setHoveredRow(int row)
{
    const int before = m_delegate->hoveredRow();
    if (row == before)
        return;
    m_delegate->setHoveredRow(row);
    updateRow(before);
    updateRow(row);
}

int LabelGrid::hoveredRow() const { return m_delegate->hoveredRow(); }

void LabelGrid::fillContextMenu(int row, QMenu& menu)
{
    const LabelTile& tile = m_tiles->tile(row);
    // The menu runs its own event loop: a render or a settings change may rebuild the rows before an
    // item is chosen, so the items act on the file and page the tile showed, not on its row.
    const LabelGridModel::TileKey key = m_tiles->key(row);
    if (tile.isImage())
        connect(menu.addAction(LabelTile::toggleTitle(tile.included)), &QAction::triggered, this,
            [this, key] { actOn(key, &LabelGrid::toggle); });
    // A file's tile may show its pages by now: its key still removes the whole file.
    connect(menu.addAction(LabelTile::removeTitle), &QAction::triggered, this, [this, key] {
        const int row = m_tiles->rowOf(key);
        if (row >= 0) {
            remove(row);
            return;
        }
        setHoveredRow(-1);
        m_tiles->remove(key);
    });
}

void LabelGrid::actOn(const LabelGridModel::TileKey& key, void (LabelGrid::*action)(int))
{
    const int row = m_tiles->rowOf(key);
    if (row >= 0)
        (this->*action)(row);
}

// The width the list view lays its cells out in: the viewport's, less room for a scroll bar that may appear.
void LabelGrid::updateColumns()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int width = maximumViewportSize().width() - scrollBar;
    const int column = columnWidthFor(width);
    if (column == m_delegate->columnWidth() && gridSize().isValid())
        return;
    m_delegate->setColumnWidth(column);
    setGridSize(LabelTileDelegate::cellSize(column));
}

void LabelGrid::updateGeometries()
{
    QListView::updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > 0)
        bar->setMaximum(bar->maximum() + extraBelow);
}

void LabelGrid::resizeEvent(QResizeEvent* event)
{
    updateColumns();
    QListView::resizeEvent(event);
}

int LabelGrid::tileAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    const QRect cell = visualRect(index);
    const QRect area
        = m_delegate->tileArea(cell).united(m_delegate->removeButton(cell, m_tiles->tile(index.row())).toRect());
    return area.contains(point) ? index.row() : -1;
}

void LabelGrid::updateRow(int row)
{
    if (row >= 0 && row < m_tiles->rowCount())
        viewport()->update(visualRect(m_tiles->index(row)).adjusted(0, -removeOverhang, 0, 0));
}

void LabelGrid::mouseMoveEvent(QMouseEvent* event)
{
    setHoveredRow(tileAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void LabelGrid::leaveEvent(QEvent* event)
{
    setHoveredRow(-1);
    QListView::leaveEvent(event);
}

bool LabelGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHoveredRow(-1);
    return QListView::viewportEvent(event);
}

void LabelGrid::mousePressEvent(QMouseEvent* event)
{
    // Clicks act on release, like a button; the list's own selection is not used.
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

// A double click is two clicks: its second release toggles again, as a button would.
void LabelGrid::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void LabelGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = tileAt(point);
    if (row < 0)
        return;
    setCurrentIndex(m_tiles->index(row));
    if (row == hoveredRow() && removeButtonRect(row).contains(point))
        remove(row);
    else if (boxRect(row).contains(point))
        toggle(row);
}

void LabelGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = tileAt(event->pos());
    if (row < 0)
        return;
    QMenu menu(this);
    fillContextMenu(row, menu);
    menu.exec(event->globalPos());
}

// Qt tells the screen reader that the list took the focus once this returns: the current tile, which
// really has it, is told after, so that it is what is read last.
void LabelGrid::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int row = currentIndex().row();
            if (!hasFocus() || row < 0)
                return;
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
}

// Space includes or leaves out the current page, Delete removes it: the keyboard's way to the tile's actions.
void LabelGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    if (row >= 0 && event->key() == Qt::Key_Space) {
        toggle(row);
        return;
    }
    if (row >= 0 && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        remove(row);
        return;
    }
    QListView::keyPressEvent(event);
}

// The tiles show the change once the batch's change reaches them: only then does the tile read as the
// screen reader is told it now reads.
void LabelGrid::toggle(int row)
{
    if (!m_tiles->tile(row).isImage())
        return;
    m_toggled = m_tiles->key(row);
    m_tiles->toggle(row);
}

void LabelGrid::reportToggled()
{
    if (!m_toggled)
        return;
    const int row = m_tiles->rowOf(*m_toggled);
    m_toggled.reset();
    if (row < 0)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

// The tile after the removed one becomes current once the tiles are rebuilt, or the one before it at the
// end, so that Space and Delete go on working and the screen reader says where the keyboard is.
void LabelGrid::remove(int row)
{
    setHoveredRow(-1);
    const int neighbour = row + 1 < m_tiles->rowCount() ? row + 1 : row - 1;
    m_removal = Removal { row, neighbour >= 0 ? std::optional(m_tiles->key(neighbour)) : std::nullopt };
    m_tiles->remove(row);
}

void LabelGrid::keepCurrentAfterRemoval()
{
    const Removal removal = *m_removal;
    m_removal.reset();
    int row = removal.neighbour ? m_tiles->rowOf(*removal.neighbour) : -1;
    if (row < 0)
        row = std::min(removal.row, m_tiles->rowCount() - 1);
    if (row < 0)
        return;
    const QModelIndex index = m_tiles->index(row);
    // The list view tells the screen reader of its new current item while it has the focus.
    setCurrentIndex(index);
    scrollTo(index);
}

void LabelGrid::updateSpinner()
{
    if (m_tiles->hasRendering() && !m_spinner.isActive())
        m_spinner.start(spinnerInterval, this);
    else if (!m_tiles->hasRendering())
        m_spinner.stop();
}

void LabelGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_spinner.timerId()) {
        QListView::timerEvent(event);
        return;
    }
    m_delegate->advanceSpinner();
    const QRect visible = viewport()->rect();
    for (int row = 0; row < m_tiles->rowCount(); ++row) {
        if (m_tiles->tile(row).content != LabelTile::Content::rendering)
            continue;
        const QRect cell = visualRect(m_tiles->index(row));
        if (cell.intersects(visible))
            viewport()->update(cell);
    }
}

} // namespace dotwren
