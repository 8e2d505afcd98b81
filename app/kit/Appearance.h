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
    // Where the toolkit's own Fusion is the style (no desktop theme chose another), it becomes the
    // padded Fusion that apply sets, so that buttons look alike before and after a change of look.
    static void padFusion();
};

} // namespace dotwren
