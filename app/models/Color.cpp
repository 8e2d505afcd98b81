/*
 * Picks the brand colour by whether the palette is dark, and its text colour by that colour's
 * lightness.
 */
#include "app/models/Color.h"

#include <QGuiApplication>
#include <QPalette>

namespace dotwren {

QColor Color::brand() { return brand(QGuiApplication::palette()); }

QColor Color::brand(const QPalette& palette)
{
    if (isDark(palette))
        return QColor::fromRgbF(1.0f, 0.561f, 0.271f);
    return QColor::fromRgbF(0.769f, 0.314f, 0.059f);
}

QColor Color::onBrand(const QPalette& palette)
{
    // Dark-look brand has lightness (1.0 + 0.271) / 2 ≈ 0.64, above 0.6, so gets near black;
    // light-look ≈ 0.41 gets white.
    return brand(palette).lightnessF() > 0.6 ? QColor(28, 28, 30) : QColor(Qt::white);
}

bool Color::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

} // namespace dotwren
