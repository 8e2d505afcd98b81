/*
 * Defines the tile's shared texts and the remove button's place, derived from the paper rectangle
 * that TilePaper gives for the aspect.
 */
#include "app/window/batch/LabelTile.h"

namespace dotwren {

const QString LabelTile::removeTitle = QStringLiteral("Remove from Batch");
const QString LabelTile::removeTooltip = QStringLiteral("Remove from the batch");

QRectF LabelTile::paper(double aspect) { return TilePaper::rect(aspect); }

QRectF LabelTile::removeButton(double aspect)
{
    const QRectF sheet = paper(aspect);
    // With a 164 × 208 box and a 120 × 150 paper: dx = 6 − 22 = −16 and dy = 208 − 150 − 8 = 50,
    // so the 18-pixel button spans x 130 to 148 and starts at y 50.
    const double dx = 6 - (box.width() - sheet.width()) / 2;
    const double dy = box.height() - sheet.height() - 8;
    return QRectF(box.width() + dx - removeButtonSize, dy, removeButtonSize, removeButtonSize);
}

// For example "scan.pdf, Preparing…"; with no detail, only the title.
QString LabelTile::accessibleName() const { return detail.isEmpty() ? title : title + QStringLiteral(", ") + detail; }

QString LabelTile::accessibleValue() const
{
    // Tiles of files that are not ready have no included state to report.
    if (!isImage())
        return {};
    return included ? QStringLiteral("Included") : QStringLiteral("Left out");
}

QStringList LabelTile::menuEntries() const
{
    if (!isImage())
        return { removeTitle };
    return { toggleTitle(included), removeTitle };
}

QString LabelTile::toggleTitle(bool included)
{
    return included ? QStringLiteral("Leave Out of Print") : QStringLiteral("Include in Print");
}

} // namespace dotwren
