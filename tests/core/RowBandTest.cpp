/*
 * Checks that bandsOf splits a height into non-empty bands that start at 0, follow on without gaps
 * and add up to the height, in the expected count.
 */
#include "RowBand.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(RowBandTest, BandsCoverEveryRowOnce)
{
    struct Row {
        int height;
        size_t bands;
    };
    // The count grows with height but stays at 8 for both 1600 and 16384.
    const Row rows[] = { { 1, 1 }, { 159, 1 }, { 320, 2 }, { 1219, 7 }, { 1600, 8 }, { 16384, 8 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        const std::vector<RowBand> bands = bandsOf(row.height);
        EXPECT_EQ(bands.size(), row.bands);
        int next = 0;
        for (const RowBand& band : bands) {
            EXPECT_EQ(band.first, next);
            EXPECT_GT(band.rows, 0);
            next += band.rows;
        }
        EXPECT_EQ(next, row.height);
    }
}

} // namespace
} // namespace dotwren
