/*
 * Exposes the label grid to assistive technology as a list whose children are one interface per
 * tile. A factory gives Qt a GridInterface for widgets whose meta class name is
 * dotwren::LabelGrid. That interface makes a TileInterface for a row on first request, registers
 * it and keeps its Id by row, and deletes them all when the tile model resets. Each TileInterface
 * reads its tile from the grid's model by row on every query, and its actions go to the grid's
 * toggle and remove.
 */
#include "app/window/batch/LabelGridAccessible.h"

#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/LabelGridModel.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>

namespace dotwren {

namespace {

// One tile: no children of its own, named by its title and detail, a toggle while it shows a page.
class TileInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileInterface(LabelGrid* grid, int row)
        : m_grid(grid)
        , m_row(row)
    {
    }

    // Valid while the grid still exists and the row is below the current row count; a rebuild with
    // fewer tiles leaves the higher rows invalid.
    bool isValid() const override { return m_grid && m_row < m_grid->tiles().rowCount(); }
    // A tile has no QObject of its own: it is only a row of the grid's model.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return tile().accessibleName();
        case QAccessible::Value:
            return tile().accessibleValue();
        // Why a failed file cannot be printed, which the pointer finds in the tooltip.
        case QAccessible::Description:
            return tile().reason;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        // visualRect is in viewport coordinates, so its corner is mapped through the viewport to
        // give the screen rectangle assistive tools expect.
        const QRect cell = m_grid->visualRect(m_grid->tiles().index(m_row));
        return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    // A page is a toggle: Qt's bridge has no toggle-button role and reports its own checkable buttons as
    // check boxes, so a page tile does the same.
    QAccessible::Role role() const override { return tile().isImage() ? QAccessible::CheckBox : QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // Focused only while the grid holds focus and this row is its current index.
        state.focused = m_grid->hasFocus() && m_grid->currentIndex().row() == m_row;
        state.checkable = tile().isImage();
        state.checked = tile().isImage() && tile().included;
        const QRect cell = m_grid->visualRect(m_grid->tiles().index(m_row));
        // Offscreen once the cell no longer overlaps the viewport, for instance after scrolling it
        // away.
        state.offscreen = !m_grid->viewport()->rect().intersects(cell);
        state.invisible = !m_grid->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; any other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // Tiles that show no page have only Remove; pages also get press and toggle, which both
        // toggle in doAction.
        if (!tile().isImage())
            return { LabelTile::removeTitle };
        return { pressAction(), toggleAction(), LabelTile::removeTitle };
    }

    QString localizedActionDescription(const QString& name) const override
    {
        if (name == LabelTile::removeTitle)
            return LabelTile::removeTooltip;
        // Any name but Remove describes the toggle by the current state: an included page reads
        // "Leave Out of Print".
        return LabelTile::toggleTitle(tile().included);
    }

    // The grid may rebuild its tiles, and with them this interface, before the call returns.
    void doAction(const QString& name) override
    {
        LabelGrid* grid = m_grid;
        const int row = m_row;
        // Remove goes to the grid's remove; press and toggle both go to toggle; any other name
        // does nothing.
        if (name == LabelTile::removeTitle)
            grid->remove(row);
        else if (name == pressAction() || name == toggleAction())
            grid->toggle(row);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == LabelTile::removeTitle)
            return { QStringLiteral("Delete") };
        // Every action name other than Remove, press and toggle included, reports Space.
        return { QStringLiteral("Space") };
    }

private:
    // Looked up by row on each call, so it reflects the latest rebuild; the row must still be in
    // range.
    const LabelTile& tile() const { return m_grid->tiles().tile(m_row); }

    // Turns null when the grid is destroyed, which isValid checks.
    QPointer<LabelGrid> m_grid;
    int m_row;
};

// The grid as a list whose children are its tiles. A tile's interface lives until the tiles are rebuilt.
class GridInterface : public QAccessibleWidget {
public:
    explicit GridInterface(LabelGrid* grid)
        : QAccessibleWidget(grid, QAccessible::List)
    {
        // The grid is the connection's context, so the connection also ends with the grid. After a
        // reset a row may stand for another tile, so every cached tile interface is dropped; a
        // plain dataChanged keeps them.
        m_reset = QObject::connect(&grid->tiles(), &QAbstractItemModel::modelReset, grid, [this] { forgetTiles(); });
    }

    ~GridInterface() override
    {
        // Disconnected first so that no later reset reaches a destroyed interface.
        QObject::disconnect(m_reset);
        forgetTiles();
    }

    int childCount() const override { return grid()->tiles().rowCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A row asked for again gets the same registered interface and Id, so assistive tools see
        // one stable object per tile.
        const auto known = m_tiles.find(index);
        if (known != m_tiles.end())
            return QAccessible::accessibleInterface(known->second);
        auto* made = new TileInterface(grid(), index);
        // m_tiles is mutable because child is const; registering hands the interface to
        // QAccessible and yields the Id kept here.
        m_tiles[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only rows already handed out are searched; an interface not made here gets -1.
        for (const auto& [row, id] : m_tiles)
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Assistive tools give screen coordinates; indexAt needs viewport ones.
        const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = grid()->indexAt(point);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const int row = grid()->currentIndex().row();
        // Null while the grid lacks focus or has no current row, where row is -1.
        return grid()->hasFocus() && row >= 0 ? child(row) : nullptr;
    }

private:
    LabelGrid* grid() const { return static_cast<LabelGrid*>(widget()); }

    void forgetTiles()
    {
        // Deleting by Id also unregisters each interface from QAccessible.
        for (const auto& [row, id] : m_tiles)
            QAccessible::deleteAccessibleInterface(id);
        m_tiles.clear();
    }

    QMetaObject::Connection m_reset;
    mutable std::unordered_map<int, QAccessible::Id> m_tiles;
};

QAccessibleInterface* gridFactory(const QString& className, QObject* object)
{
    // The isWidgetType check comes before the static cast to LabelGrid; any other class gets null,
    // so Qt looks further.
    if (className == QLatin1String("dotwren::LabelGrid") && object && object->isWidgetType())
        return new GridInterface(static_cast<LabelGrid*>(object));
    return nullptr;
}

} // namespace

void installLabelGridAccessible()
{
    // The static local runs the comma expression once, on the first call, so the factory is
    // installed a single time however often this is called.
    static const bool installed = (QAccessible::installFactory(gridFactory), true);
    (void)installed;
}

} // namespace dotwren
