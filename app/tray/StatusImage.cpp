/*
 * Composes the status picture from symbols drawn by the caller's painter. It starts from a
 * printer, or its paper variant while printing when that symbol exists, and can add a badge cut
 * into the lower-right corner. A missing badge symbol leaves the plain printer; a missing printer
 * gives a null image.
 */
#include "app/tray/StatusImage.h"

#include <QPainter>

#include <cmath>

namespace dotwren {

namespace {

QImage baseImage(bool printing, int baseSize, const SymbolPainter& symbols)
{
    // Falls back to the plain printer when the paper variant has no symbol.
    if (printing) {
        QImage withPaper = symbols(QStringLiteral("printer.filled.and.paper"), baseSize);
        if (!withPaper.isNull())
            return withPaper;
    }
    return symbols(QStringLiteral("printer"), baseSize);
}

QImage withBadge(const QImage& base, const QImage& badge)
{
    // The extra 3 by 2 pixels let the badge's corner overhang the printer.
    QImage canvas(base.width() + 3, base.height() + 2, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPoint(0, 0), base);
    const QRectF badgeRect(
        canvas.width() - badge.width(), canvas.height() - badge.height(), badge.width(), badge.height());
    // The ring keeps the badge readable where it overlaps the printer.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Clear mode erases everything under an ellipse 1.5 pixels larger than the badge on each side;
    // the brush colour does not matter here.
    painter.drawEllipse(badgeRect.adjusted(-1.5, -1.5, 1.5, 1.5));
    // Back to normal blending, so the badge draws over the cleared ring.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(badgeRect.topLeft(), badge);
    return canvas;
}

} // namespace

QString badgeSymbol() { return QStringLiteral("exclamationmark.circle.fill"); }

// For example, a base of 15 gives 8, and 29 gives lround(15.47) = 15.
int badgeSize(int baseSize) { return static_cast<int>(std::lround(baseSize * 8.0 / 15.0)); }

QImage statusImage(bool printing, const std::optional<QString>& badge, int baseSize, const SymbolPainter& symbols)
{
    const QImage base = baseImage(printing, baseSize, symbols);
    if (base.isNull() || !badge)
        return base;
    const QImage badgeImage = symbols(*badge, badgeSize(baseSize));
    // An unknown badge symbol leaves the printer without a badge rather than failing.
    if (badgeImage.isNull())
        return base;
    return withBadge(base, badgeImage);
}

} // namespace dotwren
