#include "core/render/RowBand.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(RowBandTest, ShortDocumentsAreCutIntoBands)
{
    const std::pair<size_t, int> rows[]
        = { { 0, 8 }, { 1, 8 }, { 2, 4 }, { 3, 3 }, { 4, 2 }, { 7, 2 }, { 8, 1 }, { 20, 1 } };
    for (const auto& [pages, bands] : rows)
        EXPECT_EQ(bandsPerPage(pages), bands) << pages << " pages";
}

TEST(RowBandTest, BandsCoverEveryRowOnce)
{
    struct Row {
        int height;
        int count;
        size_t bands;
    };
    const Row rows[] = { { 1, 8, 1 }, { 159, 8, 1 }, { 320, 8, 2 }, { 1219, 8, 7 }, { 1600, 8, 8 }, { 1600, 3, 3 },
        { 16384, 8, 8 }, { 1200, 1, 1 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.height << " rows in " << row.count);
        const std::vector<RowBand> bands = bandsOf(row.height, row.count);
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
