#include "core/encode/RasterPacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dotwren {

namespace {

// Up to eight grey bytes to one raster byte: a bit is cleared exactly for a black dot.
std::uint8_t packByte(const std::uint8_t* grey, int count)
{
    unsigned black = 0;
    for (int i = 0; i < count; ++i)
        black |= unsigned(grey[i] == 0) << (7 - i);
    return static_cast<std::uint8_t>(~black);
}

// The same for eight dots at once: a byte of 0x80 marks each black dot, and the multiplication
// gathers those marks into one byte, the first dot in the top bit.
std::uint8_t packEight(const std::uint8_t* grey)
{
    if constexpr (std::endian::native != std::endian::little)
        return packByte(grey, 8);
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    std::uint64_t dots;
    std::memcpy(&dots, grey, sizeof dots);
    const std::uint64_t black = ~(((dots & low7) + low7) | dots | low7);
    return static_cast<std::uint8_t>(~(((black >> 7) * 0x8040201008040201ULL) >> 56));
}

} // namespace

RasterPacker::RasterPacker(const MonoBitmap& bitmap)
    : m_bitmap(bitmap)
    , m_width(std::max(bitmap.width, 0))
    , m_bytesPerRow((m_width + 7) / 8)
    , m_height(std::max(bitmap.height, 0))
{
}

void RasterPacker::appendTo(std::vector<std::uint8_t>& out) const
{
    const std::size_t start = out.size();
    out.resize(start + size(), 0xFF);
    // A bitmap built with too few pixels gets white rows for the missing ones rather than a read past its end.
    const std::size_t width = static_cast<std::size_t>(m_width);
    const std::size_t rows = width == 0 ? 0 : std::min(m_bitmap.pixels.size() / width, std::size_t(m_height));
    const int whole = m_width / 8;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* grey = m_bitmap.pixels.data() + y * width;
        std::uint8_t* row = out.data() + start + y * static_cast<std::size_t>(m_bytesPerRow);
        for (int b = 0; b < whole; ++b)
            row[b] = packEight(grey + 8 * b);
        if (m_width % 8)
            row[whole] = packByte(grey + 8 * whole, m_width % 8);
    }
}

std::vector<std::uint8_t> RasterPacker::bytes() const
{
    std::vector<std::uint8_t> raster;
    appendTo(raster);
    return raster;
}

} // namespace dotwren
