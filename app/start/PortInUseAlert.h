#pragma once

#include <string>

namespace dotwren {

// Tells the user that the job port is taken ("Dotwren can’t start" with the message); returns when the
// alert is dismissed.
void showPortInUseAlert(const std::string& message);

} // namespace dotwren
