#pragma once

#include <string_view>

namespace dotwren {

// Shown by the command line, the PPD, the test label, the log's start line and the About panel.
inline constexpr std::string_view appVersion = "1.3.4";

} // namespace dotwren
