/*
 * Builds a Phomemo print job: a text header with density, speed, size and gap, then the raster
 * packed from the bitmap and compressed with LZO, then a PRINT line with the copy count. In
 * segmented mode the raster is cut into fixed slices, each compressed separately behind a
 * little-endian length. Otherwise one compressed block follows its decimal length in the header.
 */
#include "core/encode/PhomemoEncoder.h"

#include "core/base/Log.h"
#include "core/encode/LzoCompressor.h"
#include "core/encode/RasterPacker.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace dotwren {

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& bytes, std::span<const std::uint8_t> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

void append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

void appendLittleEndian32(Bytes& bytes, std::uint32_t value)
{
    // The low byte comes first, so 300 gives 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Dots to whole millimetres at 8 dots/mm, halves away from zero.
std::string wholeMillimetres(int dots) { return std::to_string(std::lround(dots * 0.125)); }

std::string header(const MonoBitmap& bitmap, const RasterPacker& raster, const Options& opts)
{
    // The BITMAP command is left open; the caller appends the mode and, for mode 3, the block
    // length.
    return "\r\nDENSITY " + std::to_string(opts.density) + "\r\nSPEED " + std::to_string(opts.speed)
        + "\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSIZE " + wholeMillimetres(bitmap.width) + " mm,"
        + wholeMillimetres(bitmap.height) + " mm\r\nGAP " + twoDecimals(opts.gapMM)
        + " mm,0.00 mm\r\nDIRECTION 0,0\r\nCLS\r\nBITMAP " + std::to_string(opts.xOffset()) + ",0,"
        + std::to_string(raster.bytesPerRow()) + "," + std::to_string(raster.height()) + ",";
}

// Each slice is its own stream behind its compressed length; a zero length ends the list.
void appendSegments(Bytes& job, std::span<const std::uint8_t> raster, LzoCompressor& lzo)
{
    for (std::size_t start = 0; start < raster.size(); start += phomemoSegmentSize) {
        // The last slice may be short: 10000 raster bytes make slices of 4096, 4096 and 1808.
        const auto block = lzo.compress(raster.subspan(start, std::min(phomemoSegmentSize, raster.size() - start)));
        appendLittleEndian32(job, static_cast<std::uint32_t>(block.size()));
        append(job, block);
    }
    appendLittleEndian32(job, 0);
}

} // namespace

Bytes phomemoJob(const MonoBitmap& bitmap, const Options& opts, int copies, bool segmented)
{
    const RasterPacker packer(bitmap);
    const Bytes raster = packer.bytes();
    LzoCompressor lzo;
    Bytes job;
    if (segmented) {
        // Half the raw raster is only a size guess for the compressed output; the vector still
        // grows if needed.
        job.reserve(raster.size() / 2);
        append(job, header(bitmap, packer, opts) + "4,");
        appendSegments(job, raster, lzo);
    } else {
        const auto block = lzo.compress(raster);
        job.reserve(block.size() + 256);
        append(job, header(bitmap, packer, opts) + "3," + std::to_string(block.size()) + ",");
        append(job, block);
    }
    append(job, "\r\nPRINT 1," + std::to_string(copies) + "\r\n");
    return job;
}

} // namespace dotwren
