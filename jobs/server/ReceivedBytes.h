#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dotwren {

// A job's bytes as they arrive, held in pieces that double in size up to a cap instead of one growing
// buffer: growing a buffer copies it, holding the old and the new copy at once, two to three times the
// job. Large pieces are allocated apart from the heap, so the memory of each is returned once it is
// freed.
class ReceivedBytes {
public:
    void append(const std::uint8_t* data, std::size_t size);
    std::size_t size() const { return m_size; }

    // The bytes as one buffer; each piece is freed as soon as it has been copied, so the job is held
    // about once while they are joined. Leaves nothing behind.
    std::vector<std::uint8_t> take();

private:
    std::vector<std::vector<std::uint8_t>> m_pieces;
    std::size_t m_size = 0;
};

} // namespace dotwren
