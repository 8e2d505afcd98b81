/*
 * Paints each tile from the LabelTile pointer the model gives under TileRole, and answers the
 * view's size and tooltip queries. A cell is the column width plus the column spacing. box()
 * centres the fixed tile box across the column width, offset by cellLeft and cellTop, and the
 * paper, caption and remove button are all placed from that box. Painting goes shadow, white
 * sheet, clipped content, outline, caption, then the remove button on the hovered row only. paint
 * reads the column width, hovered row and spinner phase from the setters, so changes show on the
 * next repaint.
 */
#include "app/window/batch/LabelTileDelegate.h"

#include "app/kit/Colors.h"
#include "app/kit/Symbol.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/window/batch/LabelGridModel.h"
#include "app/window/batch/PaperShadow.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace dotwren {

namespace {

// The horizontal gap between a page's state mark and its caption text; the gap under the box is
// LabelTile's own captionSpacing.
constexpr int captionSpacing = 6;
constexpr double paperRadius = 3;

QFont titleFont() { return uiFont(12); }
QFont detailFont() { return uiFont(11); }
int markPixels() { return uiFont(14).pixelSize(); }

// The label's image scaled smoothly once per size; later paints take it from the cache.
QPixmap preview(const QImage& image, const QSize& pixels)
{
    // The key holds the image's cache key and the target pixel size, so a new image or a new size
    // gets its own entry.
    const QString key
        = QStringLiteral("label-preview:%1:%2x%3").arg(image.cacheKey()).arg(pixels.width()).arg(pixels.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Kept to its aspect ratio, so one side may come out shorter than asked.
    cached = QPixmap::fromImage(image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace

LabelTileDelegate::LabelTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // Only raises the limit: one already set higher stays. 16 × 1024 kilobytes is 16 MB.
    QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), previewCacheKilobytes));
}

int LabelTileDelegate::tileHeight()
{
    // The detail line is always reserved, even when a tile has no detail. With line heights of 15
    // and 14: 208 + 10 + 15 + 1 + 14 = 248.
    return LabelTile::box.height() + LabelTile::captionSpacing + QFontMetrics(titleFont()).height() + 1
        + QFontMetrics(detailFont()).height();
}

QSize LabelTileDelegate::cellSize(int columnWidth)
{
    // The cell carries the spacing that follows it: a 200-wide column gives a cell 224 wide.
    return QSize(columnWidth + columnSpacing, tileHeight() + rowSpacing);
}

QRect LabelTileDelegate::box(const QRect& cell) const
{
    // A 172 column with a 164 box gives (172 − 164) / 2 = 4, so the box starts 24 right of the
    // cell's left edge.
    return QRect(QPoint(cell.left() + cellLeft + (m_columnWidth - LabelTile::box.width()) / 2, cell.top() + cellTop),
        LabelTile::box);
}

QRectF LabelTileDelegate::removeButton(const QRect& cell, const LabelTile& tile) const
{
    return LabelTile::removeButton(tile.aspect).translated(box(cell).topLeft());
}

QRect LabelTileDelegate::tileArea(const QRect& cell) const
{
    const QRect frame = box(cell);
    return QRect(frame.topLeft(), QSize(frame.width(), tileHeight()));
}

int LabelTileDelegate::captionTextWidth(const LabelTile& tile)
{
    return LabelTile::box.width() - (tile.isImage() ? markPixels() + captionSpacing : 0);
}

QString LabelTileDelegate::shownTitle(const LabelTile& tile)
{
    return QFontMetrics(titleFont()).elidedText(tile.title, Qt::ElideMiddle, captionTextWidth(tile));
}

QSize LabelTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every cell has the same size, whatever its index.
    return cellSize(m_columnWidth);
}

// The hovered tile's remove button has a tooltip, and so has a failed tile, saying why; anywhere else a
// tooltip still shown goes away.
bool LabelTileDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* tile = index.data(LabelGridModel::TileRole).value<const LabelTile*>();
    const QRect button = tile ? removeButton(option.rect, *tile).toAlignedRect() : QRect();
    // The button's tooltip is offered only on the hovered row, the one row where the button is
    // drawn; without a tile the rectangle is empty and contains nothing.
    if (index.row() == m_hoveredRow && button.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), LabelTile::removeTooltip, view->viewport(), button);
        return true;
    }
    if (tile && !tile->reason.isEmpty()) {
        QToolTip::showText(event->globalPos(), tile->reason, view->viewport(), option.rect);
        return true;
    }
    // The event is taken in every case, so a tooltip left over from another tile or from the
    // button goes away.
    QToolTip::hideText();
    return true;
}

void LabelTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* tile = index.data(LabelGridModel::TileRole).value<const LabelTile*>();
    if (!tile)
        return;
    // Saved and restored so the render hints don't carry over to the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect frame = box(option.rect);
    const QRectF paper = LabelTile::paper(tile->aspect).translated(frame.topLeft());
    paintPaper(*painter, paper, *tile, option.palette);
    paintCaption(*painter, frame, *tile, option.palette);
    if (index.row() == m_hoveredRow)
        paintRemoveButton(*painter, removeButton(option.rect, *tile));
    painter->restore();
}

void LabelTileDelegate::paintPaper(
    QPainter& painter, const QRectF& paper, const LabelTile& tile, const QPalette& palette) const
{
    painter.save();
    // The opacity fades the shadow, sheet, content and outline of a left-out page, but not its
    // caption.
    painter.setOpacity(tile.paperOpacity());
    const int margin = PaperShadow::margin();
    // The shadow is drawn a margin above and to the left of the paper, then moved down by offsetY.
    painter.drawPixmap(paper.topLeft() + QPointF(-margin, -margin + PaperShadow::offsetY),
        PaperShadow::pixmap(paper.size(), painter.device()->devicePixelRatioF()));

    QPainterPath sheet;
    sheet.addRoundedRect(paper, paperRadius, paperRadius);
    painter.fillPath(sheet, Qt::white);
    painter.save();
    // Clipped to the rounded sheet so content stays inside the corners.
    painter.setClipPath(sheet);
    paintContent(painter, paper, tile, palette);
    painter.restore();

    QPainterPath outline;
    // Inset half a pixel so the 1-pixel outline falls on whole pixels just inside the edge.
    outline.addRoundedRect(paper.adjusted(0.5, 0.5, -0.5, -0.5), paperRadius, paperRadius);
    painter.strokePath(outline, QPen(QColor(0, 0, 0, 26), 1));
    painter.restore();
}

void LabelTileDelegate::paintContent(
    QPainter& painter, const QRectF& paper, const LabelTile& tile, const QPalette& palette) const
{
    switch (tile.content) {
    case LabelTile::Content::image: {
        // A null image leaves the plain white sheet.
        if (tile.image.isNull())
            return;
        const qreal ratio = painter.device()->devicePixelRatioF();
        // Scaled in device pixels: a 120 × 150 paper at ratio 2 asks for 240 × 300. expandedTo
        // keeps the size at least 1 × 1.
        const QSize pixels = (paper.size() * ratio).toSize().expandedTo(QSize(1, 1));
        QPixmap scaled = preview(tile.image, pixels);
        // Divided back to logical size and centred, since keeping the aspect ratio may leave one
        // side short.
        const QSizeF shown = QSizeF(scaled.size()) / ratio;
        painter.drawPixmap(
            QRectF(QPointF(paper.center().x() - shown.width() / 2, paper.center().y() - shown.height() / 2), shown),
            scaled, QRectF(scaled.rect()));
        return;
    }
    case LabelTile::Content::rendering:
        paintSpinner(painter, paper.center());
        return;
    case LabelTile::Content::failed: {
        const int pixels = uiFont(24).pixelSize();
        const QPixmap mark = Symbol::tinted(QStringLiteral("exclamationmark.triangle"), pixels, Colors::orange(palette),
            painter.device()->devicePixelRatioF());
        painter.drawPixmap(QRectF(paper.center() - QPointF(pixels / 2.0, pixels / 2.0), QSizeF(pixels, pixels)), mark,
            QRectF(mark.rect()));
        return;
    }
    }
}

// A small indeterminate indicator: eight spokes, the brightest one turning with each step.
void LabelTileDelegate::paintSpinner(QPainter& painter, const QPointF& centre) const
{
    constexpr int spokes = 8;
    painter.save();
    painter.translate(centre);
    for (int i = 0; i < spokes; ++i) {
        // Phase 3 gives spoke 3 age 0 and alpha 200, spoke 2 age 1 and alpha 180, and spoke 4 age
        // (3 − 4 + 512) % 8 = 7 and alpha 60. Adding 512 keeps the left side non-negative.
        const int age = (m_spinnerPhase - i + spokes * 64) % spokes;
        painter.setPen(QPen(QColor(0, 0, 0, 200 - age * 20), 2, Qt::SolidLine, Qt::RoundCap));
        // Spokes run from radius 4 to 8, 45 degrees apart.
        const double angle = 2 * M_PI * i / spokes;
        painter.drawLine(
            QPointF(std::cos(angle) * 4, std::sin(angle) * 4), QPointF(std::cos(angle) * 8, std::sin(angle) * 8));
    }
    painter.restore();
}

void LabelTileDelegate::paintCaption(
    QPainter& painter, const QRect& box, const LabelTile& tile, const QPalette& palette) const
{
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics detailMetrics(detailFont());
    const int textWidth = captionTextWidth(tile);
    // The room taken by the mark and its gap; zero for tiles that show no page.
    const int mark = LabelTile::box.width() - textWidth;
    const QString title = shownTitle(tile);
    const QString detail = detailMetrics.elidedText(tile.detail, Qt::ElideRight, textWidth);
    // Centred on the widest line actually drawn, not on the full text width.
    const int used = mark + std::max(titleMetrics.horizontalAdvance(title), detailMetrics.horizontalAdvance(detail));
    // QRect::center rounds down on an even width: a 164 box at left 0 has centre 81, so the + 1
    // gives 82. For 100 used, the caption starts at 32.
    const int left = box.center().x() + 1 - used / 2;
    // bottom() is the box's last row, so + 1 is the first row below it.
    const int top = box.bottom() + 1 + LabelTile::captionSpacing;

    if (tile.isImage()) {
        const int pixels = markPixels();
        // The mark is centred on the title line's height.
        const QRect frame(left, top + (titleMetrics.height() - pixels) / 2, pixels, pixels);
        if (tile.included) {
            painter.drawPixmap(frame,
                Symbol::tinted(QStringLiteral("checkmark.circle.fill"), pixels, Color::brand(palette),
                    painter.device()->devicePixelRatioF()));
        } else {
            painter.setPen(QPen(Colors::secondary(palette), 1.2));
            painter.setBrush(Qt::NoBrush);
            // Inset so the 1.2 pen stays inside the mark's frame.
            painter.drawEllipse(QRectF(frame).adjusted(1.1, 1.1, -1.1, -1.1));
        }
    }
    painter.setFont(titleFont());
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(
        QRect(left + mark, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Only a non-empty detail is drawn, though tileHeight always leaves room for it.
    if (!detail.isEmpty()) {
        painter.setFont(detailFont());
        painter.setPen(Colors::secondary(palette));
        painter.drawText(QRect(left + mark, top + titleMetrics.height() + 1, textWidth, detailMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, detail);
    }
}

// White mark on a disc of black at 60 %.
void LabelTileDelegate::paintRemoveButton(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The white disc, inset 3 on each side, lies under the symbol so its see-through mark shows
    // white.
    painter.drawEllipse(frame.adjusted(3, 3, -3, -3));
    const QPixmap disc = Symbol::tinted(QStringLiteral("xmark.circle.fill"), int(frame.width()), QColor(0, 0, 0, 153),
        painter.device()->devicePixelRatioF());
    painter.drawPixmap(frame, disc, QRectF(disc.rect()));
    painter.restore();
}

} // namespace dotwren
