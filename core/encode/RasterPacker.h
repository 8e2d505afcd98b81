#pragma once

#include "core/render/MonoBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dotwren {

// Packs a label the way the printers take it: one bit per dot, the leftmost dot in the most
// significant bit, a set bit white and a cleared bit black, rows top to bottom padded with white
// bits to whole bytes. Only dots whose grey byte is exactly 0x00 print.
class RasterPacker {
public:
    // The bitmap must outlive the packer.
    explicit RasterPacker(const MonoBitmap& bitmap);

    int bytesPerRow() const { return m_bytesPerRow; }
    int height() const { return m_height; }
    std::size_t size() const { return static_cast<std::size_t>(m_bytesPerRow) * static_cast<std::size_t>(m_height); }

    // Appends the packed rows, so that a job can carry them without a copy of its own.
    void appendTo(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> bytes() const;

private:
    const MonoBitmap& m_bitmap;
    int m_width;
    int m_bytesPerRow;
    int m_height;
};

} // namespace dotwren
