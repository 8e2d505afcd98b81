#pragma once

class QWidget;

namespace dotwren {

// Makes the brand colour the tint of a window column: the highlight of its palette, which its controls
// inherit, with text that reads on it. Called again on every palette change, so the tint follows the light and dark
// looks.
void applyBrandTint(QWidget& column);

} // namespace dotwren
