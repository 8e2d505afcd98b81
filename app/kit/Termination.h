#pragma once

#include <functional>

namespace dotwren {

// Asks the application to end. The application's start-up installs the check that may ask first while
// a label prints; until a handler is installed the application quits at once.
void requestTermination();
void setTerminationHandler(std::function<void()> handler);

} // namespace dotwren
