#include "core/render/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace dotwren {

namespace {

constexpr size_t largePage = size_t(2) << 20;

size_t roundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

} // namespace

// The kernel only uses a large page where one fits whole and aligned: the mapping is taken one
// large page longer and cut down to an aligned block.
LargePageBlock::LargePageBlock(size_t bytes)
    : m_size(roundedUp(bytes, largePage))
{
    const size_t mapped = m_size + largePage;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = roundedUp(first, largePage);
    if (aligned > first)
        munmap(start, aligned - first);
    const size_t after = first + mapped - (aligned + m_size);
    if (after > 0)
        munmap(reinterpret_cast<void*>(aligned + m_size), after);
    m_data = reinterpret_cast<void*>(aligned);
    madvise(m_data, m_size, MADV_HUGEPAGE);
}

LargePageBlock::~LargePageBlock()
{
    if (m_size > 0)
        munmap(m_data, m_size);
}

LargePageBlock::LargePageBlock(LargePageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

LargePageBlock& LargePageBlock::operator=(LargePageBlock&& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    return *this;
}

} // namespace dotwren
