/*
 * Reads live heap bytes from the sanitizer's count or glibc's mallinfo2. HeapPeak samples that
 * reading on a thread of its own, from construction until destruction, and keeps the largest
 * value.
 */
#include "tests/support/LiveHeap.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count; GCC installs no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace dotwren::test {

std::size_t liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Bytes in use from the arenas plus bytes in mmapped blocks.
    return info.uordblks + info.hblkhd;
#endif
}

HeapPeak::HeapPeak()
    : m_start(liveHeapBytes())
    , m_peak(m_start)
    , m_sampler([this] {
        while (!m_done) {
            const std::size_t now = liveHeapBytes();
            m_peak = std::max(m_peak.load(), now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    })
{
}

HeapPeak::~HeapPeak()
{
    // Ends the sampling loop; join waits for its last sample.
    m_done = true;
    m_sampler.join();
}

std::size_t HeapPeak::aboveStart() const
{
    // Takes the current reading as well, so growth since the last sample still counts.
    const std::size_t peak = std::max(m_peak.load(), liveHeapBytes());
    // Zero when the heap has shrunk below its level at start.
    return peak > m_start ? peak - m_start : 0;
}

} // namespace dotwren::test
