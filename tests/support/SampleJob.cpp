/*
 * Builds test inputs. One is a pseudo-random bitmap from a fixed seed, so each size always gives
 * the same dots. The other is the TSPL bytes of a bitmap: header text, packed raster and a PRINT
 * line.
 */
#include "tests/support/SampleJob.h"

#include "core/base/Log.h"

#include <string>

namespace dotwren::test {

MonoBitmap sampleLabel(int width, int height)
{
    MonoBitmap bitmap { width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)) };
    std::uint32_t state = 2463534242u;
    for (auto& dot : bitmap.pixels) {
        // xorshift32: cheap noise with no period a slice length could line up with.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each dot is 0xFF or 0x00, taken from the lowest bit of the state.
        dot = (state & 1) ? 0xFF : 0x00;
    }
    return bitmap;
}

std::vector<std::uint8_t> sampleTsplJob(const MonoBitmap& bitmap, int copies)
{
    // Rows are padded to whole bytes: a width of 10 gives 2 bytes per row.
    const int bytesPerRow = (bitmap.width + 7) / 8;
    const std::string header = "SIZE " + std::to_string(bytesPerRow) + " mm," + num(bitmap.height * 0.125)
        + " mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 2 mm,0 mm\r\nSPEED 4\r\nDENSITY 8\r\nREFERENCE 0,0\r\nBITMAP -8,0,"
        + std::to_string(bytesPerRow) + "," + std::to_string(bitmap.height) + ",1,";
    std::vector<std::uint8_t> job(header.begin(), header.end());
    // The raster starts with every bit set, and only dots of value 0x00 clear theirs, most
    // significant bit first; for x = 9 that is byte 1, mask 0x80 >> 1 = 0x40.
    std::vector<std::uint8_t> raster(std::size_t(bytesPerRow) * std::size_t(bitmap.height), 0xFF);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.pixels[std::size_t(y) * std::size_t(bitmap.width) + std::size_t(x)] == 0x00)
                raster[std::size_t(y) * std::size_t(bytesPerRow) + std::size_t(x / 8)]
                    &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    job.insert(job.end(), raster.begin(), raster.end());
    const std::string trailer = "\nPRINT 1," + std::to_string(copies) + "\n";
    job.insert(job.end(), trailer.begin(), trailer.end());
    return job;
}

} // namespace dotwren::test
