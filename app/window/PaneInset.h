#pragma once

namespace dotwren {

// The space between a pane's left and right edges and its content.
inline constexpr int paneInset = 20;

} // namespace dotwren
