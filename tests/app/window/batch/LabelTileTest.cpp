/*
 * Checks the label tile's geometry and its state mapping. The geometry test places the paper
 * inside the tile's box from a label's width-to-height ratio and sets the remove button beside it.
 * The state test turns the tile's content, title, detail and inclusion into its accessible name
 * and value, its menu entries and its paper opacity.
 */
#include "app/window/batch/LabelTile.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(LabelTileTest, PaperFillsTheBoxByTheLabelsShapeAtTheBottomCentre)
{
    // The box is 164 wide and 208 high, and the paper is centred across it with its bottom on 208.
    // For ratio 0.5 the paper is 208 high and 104 wide, so x is (164 − 104) / 2 = 30. For ratio 4
    // it is 164 wide and 41 high, so y is 208 − 41 = 167.
    const struct {
        double aspect;
        QRectF paper;
        // The remove button's top-right corner: 6 right of and 8 above the paper's.
        QPointF removeTopRight;
    } rows[] = {
        { 4, { 0, 167, 164, 41 }, { 170, 159 } },
        { 1, { 0, 44, 164, 164 }, { 170, 36 } },
        { 2.0 / 3.0, { 12.666666, 0, 138.666666, 208 }, { 157.333333, -8 } },
        { 0.5, { 30, 0, 104, 208 }, { 140, -8 } },
        { 100, { 0, 206.36, 164, 1.64 }, { 170, 198.36 } },
        // A strip a thousand times wider than high keeps a visible line.
        { 1000, { 0, 207, 164, 1 }, { 170, 199 } },
    };
    for (const auto& row : rows) {
        const QRectF paper = LabelTile::paper(row.aspect);
        EXPECT_NEAR(paper.x(), row.paper.x(), 1e-4) << row.aspect;
        EXPECT_NEAR(paper.y(), row.paper.y(), 1e-4) << row.aspect;
        EXPECT_NEAR(paper.width(), row.paper.width(), 1e-4) << row.aspect;
        EXPECT_NEAR(paper.height(), row.paper.height(), 1e-4) << row.aspect;
        EXPECT_NEAR(paper.bottom(), 208, 1e-9) << row.aspect;

        // The button sits off the paper's corner, so for ratio 0.5 its right edge is 134 + 6 = 140
        // and its top is 0 − 8 = −8.
        const QRectF button = LabelTile::removeButton(row.aspect);
        EXPECT_NEAR(button.right(), row.removeTopRight.x(), 1e-4) << row.aspect;
        EXPECT_NEAR(button.top(), row.removeTopRight.y(), 1e-4) << row.aspect;
        EXPECT_EQ(button.size(), QSizeF(18, 18));
    }
}

TEST(LabelTileTest, AccessibilityAndMenuFollowTheTilesState)
{
    using Content = LabelTile::Content;
    // Only image content gets an inclusion value and a toggle entry, and only left-out image
    // content is dimmed. A non-empty detail follows the title after a comma.
    const struct {
        Content content;
        QString detail;
        bool included;
        QString name;
        QString value;
        QStringList menu;
        double opacity;
    } rows[] = {
        { Content::image, {}, true, "Invoice · 2", "Included", { "Leave Out of Print", "Remove from Batch" }, 1 },
        { Content::image, {}, false, "Invoice · 2", "Left out", { "Include in Print", "Remove from Batch" }, 0.4 },
        { Content::rendering, "Preparing…", true, "Invoice · 2, Preparing…", "", { "Remove from Batch" }, 1 },
        { Content::failed, "Couldn’t open this file", false, "Invoice · 2, Couldn’t open this file", "",
            { "Remove from Batch" }, 1 },
    };
    for (const auto& row : rows) {
        LabelTile tile;
        tile.content = row.content;
        tile.title = QStringLiteral("Invoice · 2");
        tile.detail = row.detail;
        tile.included = row.included;
        EXPECT_EQ(tile.accessibleName(), row.name);
        EXPECT_EQ(tile.accessibleValue(), row.value);
        EXPECT_EQ(tile.menuEntries(), row.menu);
        EXPECT_EQ(tile.paperOpacity(), row.opacity);
    }
}

} // namespace
} // namespace dotwren
