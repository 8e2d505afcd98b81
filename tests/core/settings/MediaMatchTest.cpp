#include "core/settings/MediaMatch.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// Every size picker, menu and assistant step asks this one rule; the sizes exactly half a millimetre off
// are the ones whose binary gap comes out a hair below 0.5.
TEST(MediaMatchTest, ASizeMatchesTheFirstMediumLessThanHalfAMillimetreAwayBothWays)
{
    const struct {
        LabelSize label;
        const char* key;
    } rows[] = {
        { { 100, 150 }, "w283h425" },
        { { 100.4, 150.4 }, "w283h425" },
        { { 99.6, 149.6 }, "w283h425" },
        { { 101.6, 152.4 }, "w288h432" },
        { { 101.6, 151.9 }, "" },
        { { 101.6, 152.9 }, "" },
        { { 102.1, 152.4 }, "" },
        { { 57.65, 31.75 }, "" },
        { { 57.15, 31.25 }, "" },
        { { 57.649, 31.75 }, "w162h90" },
        { { 100.5, 150 }, "" },
        { { 62, 29 }, "" },
        { { 40, 30 }, "w113h85" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.label.w << " x " << row.label.h);
        const Media* match = matchingMedia(row.label);
        EXPECT_EQ(match ? match->key : "", row.key);
    }
}

TEST(MediaMatchTest, SameLabelSizeIsSymmetricAndNeedsBothSides)
{
    const struct {
        LabelSize a;
        LabelSize b;
        bool same;
    } rows[] = {
        { { 50, 30 }, { 50.499, 30.499 }, true },
        { { 50, 30 }, { 50.5, 30 }, false },
        { { 50, 30 }, { 50, 29.5 }, false },
        { { 50, 30 }, { 30, 50 }, false },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sameLabelSize(row.a, row.b), row.same) << row.a.w << " x " << row.a.h;
        EXPECT_EQ(sameLabelSize(row.b, row.a), row.same) << row.b.w << " x " << row.b.h;
    }
}

} // namespace
} // namespace dotwren
