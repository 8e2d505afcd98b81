#pragma once

#include <chrono>

namespace dotwren {

// The pause after each slice of a send. A sleep overshoots by a scheduler tick or more, which at
// 8 ms per slice would cost several percent of the paced rate; so what one sleep overshoots is
// taken off the next, and the pauses of a job add up to what the pacing asks for.
class SlicePacer {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit SlicePacer(Duration pause)
        : m_pause(pause)
    {
    }

    void pauseAfterSlice();

private:
    Duration m_pause;
    Duration m_overshoot {};
};

} // namespace dotwren
