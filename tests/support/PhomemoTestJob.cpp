/*
 * Builds the bytes of a one-label print job from a greyscale bitmap. Pixels are packed one bit per
 * dot, and the packed raster is LZO1X-compressed either whole (mode 3) or in 4096-byte slices. In
 * mode 4, each slice is preceded by its four-byte little-endian length, and a zero length ends the
 * slices. Text commands with CR LF line ends frame the raster, in the layout that PhomemoJobReader
 * parses.
 */
#include "tests/support/PhomemoTestJob.h"

#include <lzo/lzo1x.h>

#include <cmath>
#include <span>
#include <string>

namespace dotwren::test {

namespace {

// A set bit is white. The raster starts all 0xFF, and only pixels of exactly 0x00 clear their bit,
// so any grey counts as white. Rows are padded to whole bytes: a width of 20 gives 3 bytes per row
// with the last four bits left set. The most significant bit is the leftmost dot.
std::vector<std::uint8_t> packed(const MonoBitmap& label)
{
    const int bytesPerRow = (label.width + 7) / 8;
    std::vector<std::uint8_t> raster(static_cast<std::size_t>(bytesPerRow) * label.height, 0xFF);
    for (int y = 0; y < label.height; ++y)
        for (int x = 0; x < label.width; ++x)
            if (label.pixels[static_cast<std::size_t>(y) * label.width + x] == 0x00)
                raster[static_cast<std::size_t>(y) * bytesPerRow + x / 8] &= ~(0x80 >> (x % 8));
    return raster;
}

std::vector<std::uint8_t> compressed(std::span<const std::uint8_t> input)
{
    static const bool ready = lzo_init() == LZO_E_OK;
    std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
    // Leaves room for LZO1X output that grows past the input on data that does not compress.
    std::vector<std::uint8_t> out(input.size() + input.size() / 16 + 64 + 3);
    lzo_uint length = 0;
    // If lzo_init failed, length stays 0 and the result is empty.
    if (ready)
        lzo1x_1_compress(input.data(), input.size(), out.data(), &length, work.data());
    out.resize(length);
    return out;
}

void appendText(std::vector<std::uint8_t>& job, const std::string& text)
{
    job.insert(job.end(), text.begin(), text.end());
}

// Four bytes, least significant first: 528 becomes 10 02 00 00.
void appendLength(std::vector<std::uint8_t>& job, std::size_t length)
{
    for (int shift = 0; shift < 32; shift += 8)
        job.push_back(static_cast<std::uint8_t>(length >> shift));
}

} // namespace

std::vector<std::uint8_t> phomemoTestJob(const MonoBitmap& label, bool segmented)
{
    const std::vector<std::uint8_t> raster = packed(label);
    const int bytesPerRow = (label.width + 7) / 8;
    std::vector<std::uint8_t> job;
    appendText(job, "\r\nDENSITY 8\r\nSPEED 4\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\n");
    // Size in millimetres at 8 dots per millimetre: a width of 384 dots gives 48 mm.
    appendText(job,
        "SIZE " + std::to_string(std::lround(label.width * 0.125)) + " mm,"
            + std::to_string(std::lround(label.height * 0.125)) + " mm\r\n");
    appendText(job, "GAP 2.00 mm,0.00 mm\r\nDIRECTION 0,0\r\nCLS\r\n");
    appendText(job, "BITMAP 0,0," + std::to_string(bytesPerRow) + "," + std::to_string(label.height) + ",");
    if (segmented) {
        appendText(job, "4,");
        // Slices start every 4096 bytes and the last takes what remains; 10000 bytes give 4096,
        // 4096 and 1808.
        for (std::size_t start = 0; start < raster.size(); start += 4096) {
            const auto slice
                = compressed(std::span(raster).subspan(start, std::min<std::size_t>(4096, raster.size() - start)));
            appendLength(job, slice.size());
            job.insert(job.end(), slice.begin(), slice.end());
        }
        appendLength(job, 0);
    } else {
        const auto block = compressed(raster);
        // Mode 3 states the compressed size in the text, since no length prefix precedes the
        // block.
        appendText(job, "3," + std::to_string(block.size()) + ",");
        job.insert(job.end(), block.begin(), block.end());
    }
    // The leading CR LF ends the BITMAP line for a reader, which then sees PRINT as a line of its
    // own.
    appendText(job, "\r\nPRINT 1,1\r\n");
    return job;
}

} // namespace dotwren::test
