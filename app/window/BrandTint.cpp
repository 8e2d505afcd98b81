#include "app/window/BrandTint.h"

#include "app/models/Color.h"

#include <QApplication>
#include <QWidget>

namespace dotwren {

void applyBrandTint(QWidget& column)
{
    const QColor brand = Color::brand(QApplication::palette());
    // Setting the palette sends a palette change of its own; an unchanged tint ends the round.
    if (column.palette().isBrushSet(QPalette::Active, QPalette::Highlight)
        && column.palette().color(QPalette::Highlight) == brand)
        return;
    QPalette tinted = column.palette();
    tinted.setColor(QPalette::Highlight, brand);
    column.setPalette(tinted);
}

} // namespace dotwren
