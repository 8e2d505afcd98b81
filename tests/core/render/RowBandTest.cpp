/*
 * Checks that bandsOf cuts a canvas into row bands only when four bytes per dot would pass 16 MiB,
 * and that its bands start at row 0, follow on without gaps, are never empty and together cover
 * every row once.
 */
#include "core/render/RowBand.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(RowBandTest, OnlyVeryLongCanvasesAreCutAndBandsCoverEveryRowOnce)
{
    struct Row {
        int width;
        int height;
        size_t bands;
    };
    // At 832 dots a row takes 3328 bytes, so 16 MiB holds 5041 rows and 5042 rows need a second
    // band; a zero width still gives one band.
    const Row rows[] = { { 1, 1, 1 }, { 813, 1219, 1 }, { 1067, 1600, 1 }, { 1600, 1600, 1 }, { 832, 5041, 1 },
        { 832, 5042, 2 }, { 832, 16384, 4 }, { 4096, 4096, 4 }, { 0, 10, 1 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        const std::vector<RowBand> bands = bandsOf(row.width, row.height);
        EXPECT_EQ(bands.size(), row.bands);
        int next = 0;
        for (const RowBand& band : bands) {
            EXPECT_EQ(band.first, next);
            EXPECT_GT(band.rows, 0);
            EXPECT_LE(std::int64_t(band.rows) * row.width * 4, std::int64_t(16) << 20);
            next += band.rows;
        }
        EXPECT_EQ(next, row.height);
    }
}

} // namespace
} // namespace dotwren
