#pragma once

#include <functional>

namespace dotwren {

// SIGTERM and SIGINT end the desktop application through the given end, on the main thread, instead of
// killing it where it stands. A second signal, when the first finds the main thread stuck, kills.
void endOnQuitSignals(std::function<void()> end);

} // namespace dotwren
