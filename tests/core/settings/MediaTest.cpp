/*
 * Checks the built-in label media table against its expected keys, names and millimetre sizes, how
 * sizes become points, and the display names built from the table.
 */
#include "core/settings/Media.h"
#include "core/base/Version.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(MediaTest, LabelMediaKeysNamesAndSizes)
{
    struct Row {
        const char* key;
        const char* name;
        double wMM;
        double hMM;
    };
    // The loop compares by index, so order matters, and the display-name test also reaches entries
    // 0, 2 and 10 by position. A key holds the rounded points: 100 mm × 72 / 25.4 = 283.46 gives
    // w283.
    const Row rows[] = {
        { "w283h425", "100x150 mm", 100, 150 },
        { "w288h432", "4x6 in", 101.6, 152.4 },
        { "w298h420", "105x148 mm (A6)", 105, 148 },
        { "w283h283", "100x100 mm", 100, 100 },
        { "w288h288", "4x4 in", 101.6, 101.6 },
        { "w283h198", "100x70 mm", 100, 70 },
        { "w283h142", "100x50 mm", 100, 50 },
        { "w216h144", "3x2 in", 76.2, 50.8 },
        { "w170h113", "60x40 mm", 60, 40 },
        { "w142h85", "50x30 mm", 50, 30 },
        { "w162h90", "2.25x1.25 in", 57.15, 31.75 },
        { "w113h85", "40x30 mm", 40, 30 },
    };
    const std::vector<Media>& media = labelMedia();
    ASSERT_EQ(media.size(), std::size(rows));
    for (size_t i = 0; i < media.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(media[i].key, rows[i].key);
        EXPECT_EQ(media[i].name, rows[i].name);
        EXPECT_NEAR(media[i].mm().w, rows[i].wMM, 1e-9);
        EXPECT_NEAR(media[i].mm().h, rows[i].hMM, 1e-9);
    }
}

TEST(MediaTest, PointsAreKeptUnrounded)
{
    const Media media = Media::millimeters(100, 150);
    EXPECT_DOUBLE_EQ(media.w, 100 * 72 / 25.4);
    EXPECT_DOUBLE_EQ(media.h, 150 * 72 / 25.4);
    // Four by six inches is exactly 288 by 432 points, so an inch medium lands on whole points.
    EXPECT_EQ(Media::inches(4, 6).w, 288);
    // A fractional side is written with two decimals, and the third argument is appended to the
    // name.
    EXPECT_EQ(Media::millimeters(100.5, 30, "!").name, "100.50x30 mm!");
}

TEST(MediaTest, DisplayNameUsesTheMultiplicationSign)
{
    EXPECT_EQ(displayName(labelMedia()[0]), "100 \u00D7 150 mm");
    EXPECT_EQ(displayName(labelMedia()[2]), "105 \u00D7 148 mm (A6)");
    EXPECT_EQ(displayName(labelMedia()[10]), "2.25 \u00D7 1.25 in");
}

TEST(MediaTest, AppVersion) { EXPECT_EQ(appVersion, "1.3.4"); }

} // namespace
} // namespace dotwren
