#pragma once

#include <string>

namespace dotwren {

// Where the desktop application keeps its log: dotwren/dotwren.log in the XDG state folder
// (~/.local/state when unset).
std::string logFilePath();

} // namespace dotwren
