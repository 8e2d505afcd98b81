#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace dotwren::test {

// Bytes the process holds on the heap now: the sanitizer's count in a sanitized build, glibc's otherwise.
std::size_t liveHeapBytes();

// The most heap held while it lives, sampled every millisecond on a thread of its own, above what
// was held when it was made.
class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    std::size_t aboveStart() const;

private:
    const std::size_t m_start;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_done = false;
    std::thread m_sampler;
};

} // namespace dotwren::test
