/*
 * Unpacks the raster back into one byte per dot, reading the most significant bit of each byte as
 * the leftmost dot, the reverse of the packing in phomemoTestJob.
 */
#include "tests/support/PrintedLabel.h"

namespace dotwren::test {

MonoBitmap PrintedLabel::bitmap(int width) const
{
    MonoBitmap result { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie bytesPerRow bytes apart, so a width below bytesPerRow times 8 skips the
            // padding bits. For example, x = 10 reads bit 5 of byte 1.
            const std::uint8_t byte = raster[static_cast<std::size_t>(y) * bytesPerRow + x / 8];
            const bool white = (byte >> (7 - x % 8)) & 1;
            result.pixels[static_cast<std::size_t>(y) * width + x] = white ? 0xFF : 0x00;
        }
    return result;
}

} // namespace dotwren::test
