#include "app/kit/Colors.h"

#include "app/models/Color.h"

namespace dotwren {

QColor Colors::secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QColor Colors::tertiary(const QPalette& palette) { return withOpacity(secondary(palette), 0.6); }

QColor Colors::primary80(const QPalette& palette) { return withOpacity(palette.color(QPalette::Text), 0.8); }

QColor Colors::windowBackground(const QPalette& palette) { return palette.color(QPalette::Window); }

// The usual system orange and green, each with a lighter variant that keeps its contrast on dark windows.
QColor Colors::orange(const QPalette& palette)
{
    return Color::isDark(palette) ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor Colors::green(const QPalette& palette)
{
    return Color::isDark(palette) ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor Colors::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace dotwren
