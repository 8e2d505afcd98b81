#pragma once

namespace dotwren {

// Lets assistive technology see the grid's tiles as elements of their own, with the actions and the
// included state a sighted user has on the tile.
void installLabelGridAccessible();

} // namespace dotwren
