/*
 * Pairs the steady clock's time with a real sleep of the calling thread.
 */
#include "links/ble/PacingClock.h"

#include <thread>

namespace dotwren {

PacingClock PacingClock::steady()
{
    return { [] { return std::chrono::steady_clock::now(); },
        [](TimePoint until) { std::this_thread::sleep_until(until); } };
}

} // namespace dotwren
