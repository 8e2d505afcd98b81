/*
 * Tests how a grey bitmap is packed into printer raster bytes: eight dots per byte, the leftmost
 * dot in the high bit, a set bit for white, with only pixels of exactly 0x00 printing black and
 * the spare bits past the width left white. Each row is padded to whole bytes. Empty, negative and
 * short bitmaps give no bytes or white rows and are not read past their pixels, and appendTo adds
 * the bytes after whatever the vector already holds.
 */
#include "core/encode/RasterPacker.h"
#include "tests/support/HexDump.h"
#include "tests/support/TestBitmaps.h"

#include <gtest/gtest.h>

#include <random>

namespace dotwren {
namespace {

using test::bitmapFromRows;
using test::sameBytes;

TEST(RasterPackerTest, LeftmostDotIsTheHighBitAndSpareBitsStayWhite)
{
    const MonoBitmap bitmap = bitmapFromRows({
        "#..........#",
        "############",
        "............",
        "1#..........",
    });
    const RasterPacker raster(bitmap);
    EXPECT_EQ(raster.bytesPerRow(), 2);
    EXPECT_EQ(raster.height(), 4);
    // Row "#..........#": the black dot 0 gives 0x7F; white dots 8 to 10, black dot 11 and four
    // white spare bits give 0xEF. The '1' dot in the last row is a grey, so it packs as white
    // (0xBF).
    const std::vector<std::uint8_t> expected { 0x7F, 0xEF, 0x00, 0x0F, 0xFF, 0xFF, 0xBF, 0xFF };
    EXPECT_TRUE(sameBytes(raster.bytes(), expected));
}

// Every dot of random bitmaps of every width up to 41, with greys near black and white.
TEST(RasterPackerTest, RandomBitmapsKeepEveryDot)
{
    std::mt19937 random(7);
    const std::uint8_t greys[] = { 0x00, 0xFF, 0x01, 0x80, 0xFE };
    for (int width = 1; width <= 41; ++width) {
        // Heights of 1 to 5 rows.
        const int height = 1 + static_cast<int>(random() % 5);
        MonoBitmap bitmap { width, height, {} };
        for (int i = 0; i < width * height; ++i)
            bitmap.pixels.push_back(greys[random() % std::size(greys)]);
        const std::vector<std::uint8_t> raster = RasterPacker(bitmap).bytes();
        const int bytesPerRow = (width + 7) / 8;
        ASSERT_EQ(raster.size(), static_cast<std::size_t>(bytesPerRow * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < bytesPerRow * 8; ++x) {
                // Dot x is bit x % 8, counted from the high bit, of byte x / 8 in the row.
                const bool white = raster[y * bytesPerRow + x / 8] & (0x80 >> (x % 8));
                // Dots past the width are padding and must be white.
                const bool black = x < width && bitmap.pixels[y * width + x] == 0x00;
                ASSERT_EQ(white, !black) << "width " << width << ", dot " << x << "," << y;
            }
        }
    }
}

TEST(RasterPackerTest, EmptyAndShortBitmaps)
{
    EXPECT_TRUE(RasterPacker(MonoBitmap {}).bytes().empty());
    // A zero or negative size gives no bytes.
    EXPECT_TRUE(RasterPacker(MonoBitmap { 0, 5, {} }).bytes().empty());
    EXPECT_TRUE(RasterPacker(MonoBitmap { -3, -2, {} }).bytes().empty());
    // Missing pixels print nothing instead of being read past the buffer.
    const MonoBitmap shortBitmap { 8, 3, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
    // Row 1 has only its first pixel, which is black, yet it comes out all white like the missing
    // row 2; only row 0, which is complete, prints.
    EXPECT_TRUE(sameBytes(RasterPacker(shortBitmap).bytes(), std::vector<std::uint8_t> { 0x00, 0xFF, 0xFF }));
    // Packing appends: a job's header stays in front of the raster.
    std::vector<std::uint8_t> job { 'B', ',' };
    RasterPacker(shortBitmap).appendTo(job);
    EXPECT_TRUE(sameBytes(job, std::vector<std::uint8_t> { 'B', ',', 0x00, 0xFF, 0xFF }));
}

} // namespace
} // namespace dotwren
