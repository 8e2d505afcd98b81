#pragma once

#include "app/window/batch/LabelGridModel.h"

#include <QBasicTimer>
#include <QListView>

#include <optional>

class QMenu;

namespace dotwren {

class BatchModel;
class LabelTileDelegate;

// The batch's tiles in adaptive columns of 172 to 220, built lazily: only the tiles in view are painted.
// A click on a page's preview includes or leaves it out; the hovered tile shows its remove button.
class LabelGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int minColumnWidth = 172;
    static constexpr int maxColumnWidth = 220;

    explicit LabelGrid(BatchModel& batch, QWidget* parent = nullptr);

    LabelGridModel& tiles() const { return *m_tiles; }
    // Rebuilds the tiles from the batch.
    void reload();

    // The columns and their width for a layout this wide.
    static int columnsFor(int width);
    static int columnWidthFor(int width);
    int columnWidth() const;

    // Where a tile's box and its remove button are, in the viewport.
    QRect boxRect(int row) const;
    QRect removeButtonRect(int row) const;

    void setHoveredRow(int row);
    int hoveredRow() const;

    // The context menu's actions for a tile; chosen after its file is gone, they do nothing.
    void fillContextMenu(int row, QMenu& menu);

    // Includes or leaves out an image tile's page; other tiles stay as they are.
    void toggle(int row);
    void remove(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateColumns();
    void updateSpinner();
    int tileAt(const QPoint& point) const;
    void updateRow(int row);
    void actOn(const LabelGridModel::TileKey& key, void (LabelGrid::*action)(int));
    void reportToggled();
    void keepCurrentAfterRemoval();
    void keepCurrent(const std::optional<LabelGridModel::TileKey>& key, int row);

    // A removed tile's place, and the tile that takes over as current once the tiles are rebuilt.
    struct Removal {
        int row;
        std::optional<LabelGridModel::TileKey> neighbour;
    };

    LabelGridModel* m_tiles;
    LabelTileDelegate* m_delegate;
    QBasicTimer m_spinner;
    std::optional<LabelGridModel::TileKey> m_toggled;
    std::optional<Removal> m_removal;
};

} // namespace dotwren
