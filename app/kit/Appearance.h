#pragma once

#include <QPalette>

namespace dotwren {

// The application's look: the Fusion style with a light or a dark palette, so that it does not depend on
// the desktop's theme where one is asked for (the dark demonstration, the tests).
class Appearance {
public:
    Appearance() = delete;

    static QPalette lightPalette();
    static QPalette darkPalette();
    // The dark palette of radio buttons and check boxes, whose rings would vanish in the window's own.
    static QPalette darkIndicatorPalette();

    // Sets the Fusion style and the palette on the running application.
    static void apply(bool dark);
};

} // namespace dotwren
