#pragma once

#include <string>

namespace dotwren {

// The freedesktop base folders: each is its variable when that is set and not empty, else its default
// below the home folder.
// $XDG_CONFIG_HOME, ~/.config when unset.
std::string configHome();
// $XDG_DATA_HOME, ~/.local/share when unset.
std::string dataHome();
// $XDG_STATE_HOME, ~/.local/state when unset.
std::string stateHome();

// Where the desktop application keeps its log: dotwren/dotwren.log in the state folder.
std::string logFilePath();

} // namespace dotwren
