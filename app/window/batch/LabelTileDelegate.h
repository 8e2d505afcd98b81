#pragma once

#include "app/window/batch/LabelTile.h"

#include <QStyledItemDelegate>

namespace dotwren {

// Paints the grid's tiles: the paper with its shadow and content, the caption with its state mark and,
// on the hovered tile, the remove button. Each cell is one grid column wide and carries the spacing
// that follows it, so the tile stands at the top centre of its column.
class LabelTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int columnSpacing = 24;
    static constexpr int rowSpacing = 28;
    // Where the tile stands inside its cell: the grid's insets, as the list view places the first cell at
    // the corner of its contents.
    static constexpr int cellLeft = 20;
    static constexpr int cellTop = 16;

    explicit LabelTileDelegate(QObject* parent = nullptr);

    void setColumnWidth(int width) { m_columnWidth = width; }
    int columnWidth() const { return m_columnWidth; }
    void setHoveredRow(int row) { m_hoveredRow = row; }
    int hoveredRow() const { return m_hoveredRow; }
    void advanceSpinner() { ++m_spinnerPhase; }

    // The tile's height: the box, the space under it and the two caption lines.
    static int tileHeight();
    static QSize cellSize(int columnWidth);
    // The 164 × 208 box inside a cell.
    QRect box(const QRect& cell) const;
    QRectF removeButton(const QRect& cell, const LabelTile& tile) const;
    // The box and the caption: the area that belongs to the tile.
    QRect tileArea(const QRect& cell) const;

    // The caption's title as drawn: on one line, cut in the middle when it does not fit.
    static QString shownTitle(const LabelTile& tile);
    static int captionTextWidth(const LabelTile& tile);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The scaled previews kept between paints are bounded by this many kilobytes: a few screens' worth, since
    // the batch's previews come at the tile's size and one not kept costs only its conversion.
    static constexpr int previewCacheKilobytes = 16 * 1024;

private:
    void paintPaper(QPainter& painter, const QRectF& paper, const LabelTile& tile, const QPalette& palette) const;
    void paintContent(QPainter& painter, const QRectF& paper, const LabelTile& tile, const QPalette& palette) const;
    void paintSpinner(QPainter& painter, const QPointF& centre) const;
    void paintCaption(QPainter& painter, const QRect& box, const LabelTile& tile, const QPalette& palette) const;
    void paintRemoveButton(QPainter& painter, const QRectF& frame) const;

    int m_columnWidth = 172;
    int m_hoveredRow = -1;
    int m_spinnerPhase = 0;
};

} // namespace dotwren
