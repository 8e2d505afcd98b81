#pragma once

class QPushButton;

namespace dotwren {

// A button in the large control size: taller than the standard one, with room on both sides of its title.
void makeLarge(QPushButton* button);

} // namespace dotwren
