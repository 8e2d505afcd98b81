/*
 * Collects a job's bytes in pieces whose reserved capacity grows, and joins them only once, in
 * take(); append fills the last piece up to its capacity before it starts a new one.
 */
#include "jobs/server/ReceivedBytes.h"

#include <algorithm>

namespace dotwren {

namespace {

constexpr std::size_t firstPiece = std::size_t(64) << 10;
// Above the allocator's largest threshold for mapping a block of its own (32 MiB).
constexpr std::size_t largestPiece = std::size_t(64) << 20;

} // namespace

void ReceivedBytes::append(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        if (m_pieces.empty() || m_pieces.back().size() == m_pieces.back().capacity()) {
            // Each new piece reserves twice the size of the full one before it, up to the cap: 64
            // KiB, then 128 KiB, 256 KiB and so on, until every later piece is 64 MiB.
            const std::size_t next = m_pieces.empty() ? firstPiece : std::min(largestPiece, 2 * m_pieces.back().size());
            m_pieces.emplace_back().reserve(next);
        }
        std::vector<std::uint8_t>& piece = m_pieces.back();
        const std::size_t taken = std::min(size, piece.capacity() - piece.size());
        piece.insert(piece.end(), data, data + taken);
        data += taken;
        size -= taken;
        m_size += taken;
    }
}

std::vector<std::uint8_t> ReceivedBytes::take()
{
    std::vector<std::uint8_t> whole;
    // A single piece is moved out whole, with no copy. With no pieces at all, the loop adds
    // nothing and an empty buffer is returned.
    if (m_pieces.size() == 1) {
        whole = std::move(m_pieces.front());
    } else {
        whole.reserve(m_size);
        for (std::vector<std::uint8_t>& piece : m_pieces) {
            whole.insert(whole.end(), piece.begin(), piece.end());
            std::vector<std::uint8_t>().swap(piece);
        }
    }
    m_pieces.clear();
    m_size = 0;
    return whole;
}

} // namespace dotwren
