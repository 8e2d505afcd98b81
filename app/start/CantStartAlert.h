#pragma once

#include <string>

namespace dotwren {

// Tells the user why Dotwren ends at its start, such as a job port that is taken ("Dotwren can’t start"
// with the message); returns when the alert is dismissed.
void showCantStartAlert(const std::string& message);

} // namespace dotwren
