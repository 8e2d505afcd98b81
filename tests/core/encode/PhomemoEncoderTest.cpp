/*
 * Tests the Phomemo job encoder by taking its output apart and checking each piece: the text
 * header up to the BITMAP height, the compression mode, the LZO-compressed blocks and the PRINT
 * trailer. parse finds these pieces by searching the job's text, and decompress inflates a block
 * with lzo1x_decompress_safe so it can be compared with the raster bytes it came from. Random
 * rasters and rasters made of runs, at sizes on either side of the 4096-byte segment, exercise
 * both the segmented form and the one-block form.
 */
#include "core/encode/PhomemoEncoder.h"
#include "tests/support/HexDump.h"
#include "tests/support/TestBitmaps.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <random>

namespace dotwren {
namespace {

using test::bitmapFromRaster;
using test::bitmapFromRows;
using test::bytesOf;
using test::filledBitmap;
using test::joinBytes;
using test::sameBytes;

using Bytes = std::vector<std::uint8_t>;

Options phomemoOptions()
{
    // Starts from default options and changes only the profile, so each test sets just the fields
    // it means to check.
    Options opts;
    opts.profile = PrinterProfile::phomemo241;
    return opts;
}

// A job taken apart: the text up to the BITMAP mode, the compressed blocks and what follows them.
struct ParsedJob {
    std::string header;
    std::string mode;
    // Block bytes only, without the four-byte length that comes before each segment or the decimal
    // length in a mode-3 header.
    std::vector<Bytes> blocks;
    std::string trailer;
};

// The lowest byte comes first; bytes[3] is widened before its shift by 24 so the top byte lands in
// an unsigned value.
std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
}

// The header ends after the height, the fourth BITMAP argument: ",0," finds the zero y, the next
// comma ends bytes per row, and the comma after that ends the height. For "BITMAP 0,0,2,4," the
// header stops right after "4,".
ParsedJob parse(const Bytes& job)
{
    ParsedJob parsed;
    const std::string text(job.begin(), job.end());
    std::size_t at = text.find(',', text.find(",0,", text.find("BITMAP ")) + 3); // after bytes per row
    at = text.find(',', at + 1) + 1; // after height
    parsed.header = text.substr(0, at);
    // Mode 3 gives its single block's length in decimal, as in "3,12,"; any other mode is taken as
    // two characters followed by blocks that each carry a length prefix.
    if (text.compare(at, 2, "3,") == 0) {
        const std::size_t comma = text.find(',', at + 2);
        parsed.mode = text.substr(at, comma + 1 - at);
        const std::size_t length = std::stoul(text.substr(at + 2, comma - at - 2));
        parsed.blocks.emplace_back(job.begin() + comma + 1, job.begin() + comma + 1 + length);
        at = comma + 1 + length;
    } else {
        parsed.mode = text.substr(at, 2);
        at += 2;
        // Each segment is a four-byte little-endian length followed by that many bytes; a zero
        // length ends the list, and the += 4 after the loop steps over it.
        while (const std::uint32_t length = littleEndian32(job.data() + at)) {
            parsed.blocks.emplace_back(job.begin() + at + 4, job.begin() + at + 4 + length);
            at += 4 + length;
        }
        at += 4;
    }
    parsed.trailer = text.substr(at);
    return parsed;
}

// The buffer holds 64 bytes more than expected, so a block that inflates too far still decodes and
// then fails the byte comparison. The length goes in as the buffer size and comes back as the
// number of bytes written.
Bytes decompress(const Bytes& block, std::size_t expectedSize)
{
    Bytes out(expectedSize + 64);
    lzo_uint length = out.size();
    EXPECT_EQ(lzo1x_decompress_safe(block.data(), block.size(), out.data(), &length, nullptr), LZO_E_OK);
    out.resize(length);
    return out;
}

TEST(PhomemoEncoderTest, WholeJobsForASmallLabel)
{
    // 12 x 4 dots: 1.5 mm and 0.5 mm round away from zero to 2 mm and 1 mm.
    const MonoBitmap bitmap = bitmapFromRows({
        "#..........#",
        "############",
        "............",
        "1#..........",
    });
    // SIZE is in whole millimetres and GAP has two decimals; BITMAP's third argument is bytes per
    // row (12 dots need 2) and its fourth is the height in dots.
    const Bytes header = bytesOf("\r\nDENSITY 8\r\nSPEED 4\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSIZE 2 mm,1 mm\r\n"
                                 "GAP 2.00 mm,0.00 mm\r\nDIRECTION 0,0\r\nCLS\r\nBITMAP 0,0,2,4,");
    // Input this short is one literal run (17 + 8), the eight raster bytes and the end marker.
    const Bytes block { 0x19, 0x7F, 0xEF, 0x00, 0x0F, 0xFF, 0xFF, 0xBF, 0xFF, 0x11, 0x00, 0x00 };
    const Bytes trailer = bytesOf("\r\nPRINT 1,1\r\n");
    // The one-block form puts the block length in decimal after "3,". The segmented form puts
    // "4,", then each block after its four-byte length (12 here), then four zero bytes.
    EXPECT_TRUE(sameBytes(
        phomemoJob(bitmap, phomemoOptions(), 1, false), joinBytes({ header, bytesOf("3,12,"), block, trailer })));
    EXPECT_TRUE(sameBytes(phomemoJob(bitmap, phomemoOptions(), 1, true),
        joinBytes({ header, bytesOf("4,"), { 0x0C, 0x00, 0x00, 0x00 }, block, { 0, 0, 0, 0 }, trailer })));
}

TEST(PhomemoEncoderTest, HeaderFollowsTheOptions)
{
    struct Row {
        const char* name;
        int width;
        int height;
        double gapMM;
        int density;
        int speed;
        std::optional<int> xOffset;
        int copies;
        bool segmented;
        const char* header;
        const char* trailer;
    };
    // At 8 dots per mm: 800 x 1200 gives 100 x 150 mm; 813 x 1219 gives 101.6 and 152.4, written
    // 102 and 152; 20 x 3 gives 2.5 and 0.375, written 3 and 0. The -16 override takes the place
    // of BITMAP's x.
    const Row rows[] = {
        { "defaults, segmented", 800, 1200, 2, 8, 4, {}, 1, true,
            "\r\nDENSITY 8\r\nSPEED 4\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSIZE 100 mm,150 mm\r\nGAP 2.00 mm,0.00 mm\r\n"
            "DIRECTION 0,0\r\nCLS\r\nBITMAP 0,0,100,1200,",
            "\r\nPRINT 1,1\r\n" },
        { "4x6 inches, one block", 813, 1219, 2.5, 8, 4, {}, 1, false,
            "\r\nDENSITY 8\r\nSPEED 4\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSIZE 102 mm,152 mm\r\nGAP 2.50 mm,0.00 mm\r\n"
            "DIRECTION 0,0\r\nCLS\r\nBITMAP 0,0,102,1219,",
            "\r\nPRINT 1,1\r\n" },
        { "own settings", 20, 3, 0, 12, 2, -16, 4, false,
            "\r\nDENSITY 12\r\nSPEED 2\r\nREFERENCE 0,0\r\nOFFSET 0 mm\r\nSIZE 3 mm,0 mm\r\nGAP 0.00 mm,0.00 mm\r\n"
            "DIRECTION 0,0\r\nCLS\r\nBITMAP -16,0,3,3,",
            "\r\nPRINT 1,4\r\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Options opts = phomemoOptions();
        opts.gapMM = row.gapMM;
        opts.density = row.density;
        opts.speed = row.speed;
        opts.xOffsetOverride = row.xOffset;
        opts.copies = 9; // the argument counts, not the options
        const ParsedJob job
            = parse(phomemoJob(filledBitmap(row.width, row.height, 0x00), opts, row.copies, row.segmented));
        EXPECT_EQ(job.header, row.header);
        // Only the first two characters are compared because mode 3 also carries the block length.
        EXPECT_EQ(job.mode.substr(0, 2), row.segmented ? "4," : "3,");
        EXPECT_EQ(job.trailer, row.trailer);
    }
}

// Random bytes hardly compress, so these rasters give blocks that may be longer than the slices
// they hold.
Bytes randomRaster(std::size_t size, std::mt19937& random)
{
    Bytes raster(size);
    for (auto& byte : raster)
        byte = static_cast<std::uint8_t>(random());
    return raster;
}

// Labels mostly white with runs of black, as rendered text and barcodes are.
Bytes runsRaster(std::size_t size, std::mt19937& random)
{
    // The raster starts all white (0xFF) and gets runs of 0 to 39 bytes of 0x00 or 0x0F, placed 1
    // to 200 bytes apart; each run is clipped to what is left, so the fill stops at the end.
    Bytes raster(size, 0xFF);
    for (std::size_t at = 0; at < size; at += 1 + random() % 200)
        std::fill_n(raster.begin() + at, std::min<std::size_t>(random() % 40, size - at), random() % 2 ? 0x00 : 0x0F);
    return raster;
}

// Each segment holds 4096 raster bytes (the last one the rest), compressed on its own.
TEST(PhomemoEncoderTest, SegmentsDecompressToTheRasterSlices)
{
    std::mt19937 random(11);
    // Sizes on each side of one and two segments, plus zero, which gives no blocks: (0 + 4095) /
    // 4096 is 0, while 4097 gives 2.
    for (std::size_t size : { 0, 1, 4095, 4096, 4097, 8192, 8193, 120000 }) {
        for (bool incompressible : { true, false }) {
            SCOPED_TRACE(std::to_string(size) + (incompressible ? " random" : " runs"));
            const Bytes raster = incompressible ? randomRaster(size, random) : runsRaster(size, random);
            const ParsedJob job = parse(phomemoJob(bitmapFromRaster(raster, 1), phomemoOptions(), 1, true));
            EXPECT_EQ(job.mode, "4,");
            ASSERT_EQ(job.blocks.size(), (size + 4095) / 4096);
            for (std::size_t i = 0; i < job.blocks.size(); ++i) {
                const std::size_t start = i * 4096;
                const Bytes slice(raster.begin() + start, raster.begin() + std::min(start + 4096, size));
                EXPECT_TRUE(sameBytes(decompress(job.blocks[i], slice.size()), slice)) << "segment " << i;
                // Each segment ends in the same three bytes as the single block in the first test,
                // so every segment is a complete stream of its own.
                EXPECT_TRUE(sameBytes(Bytes(job.blocks[i].end() - 3, job.blocks[i].end()), Bytes { 0x11, 0, 0 }));
            }
            EXPECT_EQ(job.trailer, "\r\nPRINT 1,1\r\n");
        }
    }
}

TEST(PhomemoEncoderTest, OneBlockDecompressesToTheRaster)
{
    std::mt19937 random(13);
    for (std::size_t size : { 0, 1, 4097, 120000 }) {
        for (bool incompressible : { true, false }) {
            SCOPED_TRACE(std::to_string(size) + (incompressible ? " random" : " runs"));
            const Bytes raster = incompressible ? randomRaster(size, random) : runsRaster(size, random);
            const ParsedJob job = parse(phomemoJob(bitmapFromRaster(raster, 1), phomemoOptions(), 1, false));
            ASSERT_EQ(job.blocks.size(), 1u);
            EXPECT_EQ(job.mode, "3," + std::to_string(job.blocks[0].size()) + ",");
            // A single block holds the whole raster even beyond 4096 bytes; it is not split.
            EXPECT_TRUE(sameBytes(decompress(job.blocks[0], size), raster));
            EXPECT_TRUE(sameBytes(Bytes(job.blocks[0].end() - 3, job.blocks[0].end()), Bytes { 0x11, 0, 0 }));
            EXPECT_EQ(job.trailer, "\r\nPRINT 1,1\r\n");
        }
    }
}

// 4096 bytes make one segment; the 4097th byte makes a second one of its own, a three-byte literal run.
TEST(PhomemoEncoderTest, SegmentBoundary)
{
    // All white except a distinct last byte, so the second segment holds exactly one byte.
    Bytes raster(4097, 0xFF);
    raster.back() = 0x5A;
    const Bytes job = phomemoJob(bitmapFromRaster(raster, 1), phomemoOptions(), 1, true);
    const ParsedJob whole = parse(job);
    ASSERT_EQ(whole.blocks.size(), 2u);
    // The job's tail is the second segment (its length 5, then its five bytes), the zero-length
    // terminator and the trailer.
    const Bytes tail
        = joinBytes({ { 0x05, 0, 0, 0, 0x12, 0x5A, 0x11, 0, 0 }, { 0, 0, 0, 0 }, bytesOf("\r\nPRINT 1,1\r\n") });
    EXPECT_TRUE(sameBytes(Bytes(job.end() - tail.size(), job.end()), tail));

    // Removing the last byte leaves exactly 4096 bytes, which fit in one segment.
    raster.pop_back();
    const Bytes oneSegment = phomemoJob(bitmapFromRaster(raster, 1), phomemoOptions(), 1, true);
    EXPECT_EQ(parse(oneSegment).blocks.size(), 1u);
    // No raster at all leaves only the terminator.
    const Bytes empty = phomemoJob(bitmapFromRaster({}, 1), phomemoOptions(), 1, true);
    // ",0," is the height of zero and "4," the mode, followed at once by the zero terminator.
    const Bytes emptyTail = joinBytes({ bytesOf(",0,4,"), { 0, 0, 0, 0 }, bytesOf("\r\nPRINT 1,1\r\n") });
    EXPECT_TRUE(sameBytes(Bytes(empty.end() - emptyTail.size(), empty.end()), emptyTail));
}

} // namespace
} // namespace dotwren
