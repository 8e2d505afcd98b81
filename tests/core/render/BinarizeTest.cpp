#include "core/render/Binarize.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

MonoBitmap greyBitmap(int width, int height, std::vector<std::uint8_t> pixels)
{
    return { width, height, std::move(pixels) };
}

TEST(BinarizeTest, ThresholdKeepsOnlyBytesAboveItWhite)
{
    struct Row {
        int threshold;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<std::uint8_t> greys { 0, 1, 127, 155, 156, 254, 255 };
    const Row rows[] = {
        { 155, { 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF } },
        { 0, { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
        { 254, { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF } },
        { 255, { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
        { -1, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.threshold);
        MonoBitmap bitmap = greyBitmap(7, 1, greys);
        binarize(bitmap, row.threshold, false);
        EXPECT_EQ(bitmap.pixels, row.expected);
        // Rows long enough to be worked in blocks, and a few bytes after the last.
        std::vector<std::uint8_t> longer, expected;
        for (int copy = 0; copy < 9; ++copy) {
            longer.insert(longer.end(), greys.begin(), greys.end());
            expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        }
        MonoBitmap wide = greyBitmap(21, 3, longer);
        binarize(wide, row.threshold, false);
        EXPECT_EQ(wide.pixels, expected);
    }
}

TEST(BinarizeTest, ErrorDiffusionWorkedByHand)
{
    struct Row {
        const char* what;
        MonoBitmap grey;
        std::vector<std::uint8_t> expected;
    };
    const Row rows[] = {
        // 100 → black (+100: right 143.75, below 131.25, below right 106.25); 143.75 → white (−111.25:
        // below left 110.390625, below 71.484375); 110.39 → black (right 119.78); 119.78 → black.
        // A serpentine order would visit the second row from the right and end with white on the left.
        { "two rows", greyBitmap(2, 2, { 100, 100, 100, 100 }), { 0x00, 0xFF, 0x00, 0x00 } },
        // 127 is not above 127: black; 128 is white.
        { "the cut at 127", greyBitmap(1, 2, { 127, 128 }), { 0x00, 0xFF } },
        // Errors are not clamped: 120 → black pushes 250 to 302.5 → white, whose error +47.5 lifts 110
        // to 130.78 → white; clamped at 255 it would have stayed 110 → black.
        { "values beyond white", greyBitmap(3, 1, { 120, 250, 110 }), { 0x00, 0xFF, 0xFF } },
        { "one column", greyBitmap(1, 3, { 100, 100, 100 }), { 0x00, 0xFF, 0x00 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MonoBitmap bitmap = row.grey;
        binarize(bitmap, 155, true);
        EXPECT_EQ(bitmap.pixels, row.expected);
    }
}

TEST(BinarizeTest, DitheringIgnoresTheThreshold)
{
    std::vector<std::uint8_t> ramp(64 * 16);
    for (size_t index = 0; index < ramp.size(); ++index)
        ramp[index] = std::uint8_t(index * 7 % 256);
    MonoBitmap low = greyBitmap(64, 16, ramp);
    MonoBitmap high = greyBitmap(64, 16, ramp);
    binarize(low, 0, true);
    binarize(high, 255, true);
    EXPECT_EQ(low.pixels, high.pixels);
}

} // namespace
} // namespace dotwren
