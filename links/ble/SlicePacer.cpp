#include "links/ble/SlicePacer.h"

#include <algorithm>
#include <thread>

namespace dotwren {

void SlicePacer::pauseAfterSlice()
{
    if (m_pause <= Duration::zero())
        return;
    const Duration wanted = m_pause - m_overshoot;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(wanted);
    // At most half a pause is given back, so a slice never follows the previous one at once.
    m_overshoot = std::clamp(std::chrono::steady_clock::now() - start - wanted, Duration::zero(), m_pause / 2);
}

} // namespace dotwren
