#pragma once

#include <QColor>

class QPalette;

namespace dotwren {

// The application's own colours.
class Color {
public:
    Color() = delete;

    // The accent and tint colour, for the application's current palette: resolved at each use, so a
    // change between light and dark takes effect at once.
    static QColor brand();
    static QColor brand(const QPalette& palette);
    // Text on a brand-coloured fill: white on the deep light-look brand, near black on the bright dark-look
    // one, so the selection and the prominent button stay readable in both.
    static QColor onBrand(const QPalette& palette);

    // Dark means the window is darker than its text.
    static bool isDark(const QPalette& palette);
};

} // namespace dotwren
