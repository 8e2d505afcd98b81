#include "app/wizard/StripBackground.h"

#include "app/models/Color.h"

namespace dotwren {

// A fixed near-black grey for dark palettes and a near-white one otherwise, whatever the palette's
// own colours.
QColor stripBackground(const QPalette& palette)
{
    if (Color::isDark(palette))
        return QColor::fromRgbF(0.16f, 0.16f, 0.17f);
    return QColor::fromRgbF(0.96f, 0.96f, 0.965f);
}

} // namespace dotwren
