/*
 * Paces slices against a fixed start, sleeping only until each slice's deadline.
 */
#include "links/ble/SlicePacer.h"

#include <utility>

namespace dotwren {

SlicePacer::SlicePacer(Duration pause, PacingClock clock)
    : m_clock(std::move(clock))
    , m_pause(pause)
    , m_start(m_clock.now())
{
}

void SlicePacer::pauseAfterSlice()
{
    // With a zero or negative pause, no pacing happens and the counter is left alone.
    if (m_pause <= Duration::zero())
        return;
    ++m_slices;
    const PacingClock::TimePoint due = m_start + m_slices * m_pause;
    const PacingClock::TimePoint now = m_clock.now();
    // With a 10 ms pause, slice 2 is due at 20 ms. At 35 ms the send is 15 ms late, more than one
    // pause, so the clock restarts. At 14 ms it sleeps until 20 ms.
    if (now - due > m_pause) {
        m_start = now;
        m_slices = 0;
    } else if (now < due) {
        m_clock.sleepUntil(due);
    }
}

} // namespace dotwren
