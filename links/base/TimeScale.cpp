/*
 * Keeps one atomic factor, starting at 1, that scaled multiplies into each duration. Example: 8
 * seconds at 0.01 becomes 80 ms.
 */
#include "links/base/TimeScale.h"

#include <atomic>

namespace dotwren {

namespace {
std::atomic<double> factor { 1.0 };
}

double timeScale() { return factor.load(); }

void setTimeScale(double value) { factor.store(value); }

std::chrono::steady_clock::duration scaled(double seconds)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds * timeScale()));
}

} // namespace dotwren
