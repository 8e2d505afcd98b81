#include "app/window/BrandTint.h"

#include "app/models/Color.h"

#include <QApplication>
#include <QWidget>

namespace dotwren {

void applyBrandTint(QWidget& column)
{
    const QColor brand = Color::brand(QApplication::palette());
    const QColor onBrand = Color::onBrand(QApplication::palette());
    // Setting the palette sends a palette change of its own; an unchanged tint ends the round.
    if (column.palette().isBrushSet(QPalette::Active, QPalette::Highlight)
        && column.palette().color(QPalette::Highlight) == brand
        && column.palette().color(QPalette::HighlightedText) == onBrand)
        return;
    QPalette tinted = column.palette();
    tinted.setColor(QPalette::Highlight, brand);
    tinted.setColor(QPalette::HighlightedText, onBrand);
    column.setPalette(tinted);
}

} // namespace dotwren
