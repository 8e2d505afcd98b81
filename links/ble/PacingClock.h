#pragma once

#include <chrono>
#include <functional>

namespace dotwren {

// Where a pacer reads the time and waits: the steady clock in the program, a clock a test moves
// itself in tests.
struct PacingClock {
    using TimePoint = std::chrono::steady_clock::time_point;

    std::function<TimePoint()> now;
    std::function<void(TimePoint)> sleepUntil;

    static PacingClock steady();
};

} // namespace dotwren
