/*
 * Scales fonts so that 13 layout points match the desktop body font's pixel size, turning point
 * sizes into pixels through the primary screen's logical DPI.
 */
#include "app/kit/UiFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace dotwren {

namespace {

constexpr double bodyPoints = 13;

double bodyPixels()
{
    const QFont body = QGuiApplication::font();
    if (body.pixelSize() > 0)
        return body.pixelSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 DPI is assumed: 10 pt then gives about 13.3 px.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return body.pointSizeF() * dpi / 72;
}

QFont sized(QFont font, double points)
{
    // Example: body 13.3 px and 11 points give round(11 × 13.3 / 13) = 11 px; the result never
    // drops below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * bodyPixels() / bodyPoints))));
    return font;
}

} // namespace

QFont uiFont(double points, QFont::Weight weight)
{
    QFont font = sized(QGuiApplication::font(), points);
    font.setWeight(weight);
    return font;
}

QFont uiMonospaceFont(double points) { return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), points); }

} // namespace dotwren
