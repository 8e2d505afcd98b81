#pragma once

#include "links/ble/PacingClock.h"

#include <chrono>

namespace dotwren {

// The pause after each slice of a send, kept on a deadline clock: the slice after the n-th is due
// at the start plus n pauses. The time a write takes and what a sleep overshoots thus come out of
// the next pause instead of slowing the paced rate, and no slice goes before it is due. A send
// that has fallen more than a pause behind (a write that stalled) starts the clock afresh rather
// than catching up in a burst faster than the printer takes the bytes.
class SlicePacer {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit SlicePacer(Duration pause, PacingClock clock = PacingClock::steady());

    void pauseAfterSlice();

private:
    PacingClock m_clock;
    Duration m_pause;
    PacingClock::TimePoint m_start;
    long long m_slices = 0; // sent since m_start
};

} // namespace dotwren
