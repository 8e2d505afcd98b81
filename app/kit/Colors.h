#pragma once

#include <QColor>
#include <QPalette>

namespace dotwren {

// The named colours of the views, resolved against the palette they are drawn with.
class Colors {
public:
    Colors() = delete;

    // Dimmed text: the palette's placeholder colour.
    static QColor secondary(const QPalette& palette);
    // Dimmer still: secondary at 60 % of its opacity.
    static QColor tertiary(const QPalette& palette);
    // Text at 80 % opacity.
    static QColor primary80(const QPalette& palette);
    static QColor windowBackground(const QPalette& palette);
    static QColor orange(const QPalette& palette);
    static QColor green(const QPalette& palette);

    // A colour at a fraction of its own opacity.
    static QColor withOpacity(QColor color, double opacity);
};

} // namespace dotwren
