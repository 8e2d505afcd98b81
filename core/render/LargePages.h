#pragma once

#include <cstddef>

namespace dotwren {

// A block of memory that the system backs with 2 MB pages where it can. A fresh page costs a fault
// on its first touch, and in a virtual machine a fault costs more than drawing the pixels on it:
// a canvas in 2 MB pages takes a handful instead of one per 4 KB.
class LargePageBlock {
public:
    LargePageBlock() = default;
    // At least that many bytes, rounded up to whole large pages; throws std::bad_alloc.
    explicit LargePageBlock(size_t bytes);
    ~LargePageBlock();
    LargePageBlock(LargePageBlock&& other) noexcept;
    LargePageBlock& operator=(LargePageBlock&& other) noexcept;

    void* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace dotwren
