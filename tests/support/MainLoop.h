#pragma once

#include <chrono>
#include <functional>

namespace dotwren::test {

// Runs the main thread's event loop until done() holds or the limit passes; returns done().
bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the main thread's event loop for a while, also when nothing is pending.
void processFor(std::chrono::milliseconds duration);

} // namespace dotwren::test
