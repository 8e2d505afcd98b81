#pragma once

#include <chrono>
#include <functional>

namespace dotwren {

// A monotonic clock that times how long a step of the assistant takes to appear. Tests hand the
// model one of their own to produce exact durations.
using MediaClock = std::function<std::chrono::nanoseconds()>;

// The process's monotonic clock, counted from the first call.
MediaClock systemMediaClock();

} // namespace dotwren
