/*
 * Tests the symbol set. Each table row must draw a plausible shape with no icon theme. Fully
 * opaque pixels of tinted and coloured icons must carry exactly the requested colour. Unknown
 * names must give a null icon or an empty image. A screenshot sheet of every symbol is saved in
 * the light and dark looks. opaquePixels is the common measure for all of these.
 */
#include "app/kit/Symbol.h"
#include "app/kit/Colors.h"
#include "app/kit/SymbolView.h"
#include "tests/support/Screenshot.h"

#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace dotwren {
namespace {

// Counts pixels with alpha above 128, that is, more than half covered, so faint antialiased
// fringes are ignored. An empty image gives 0 because neither loop runs.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

TEST(SymbolTest, EveryRowDrawsWithoutAnIconTheme)
{
    // The theme search paths and theme name are cleared, so the icons are drawn with no icon theme
    // available.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    std::set<QString> names;
    for (const auto& row : Symbol::table()) {
        SCOPED_TRACE(row.name.toStdString());
        // std::set::insert reports false in .second for a name already present, so a repeated row
        // fails here.
        EXPECT_TRUE(names.insert(row.name).second) << "listed twice";
        const QIcon icon = Symbol::icon(row.name);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(24, 24).toImage();
        ASSERT_FALSE(image.isNull());
        // A drawn shape, neither empty nor a filled square.
        const int opaque = opaquePixels(image);
        // More than 20 opaque pixels rules out an empty glyph. Fewer than 24 * 24 * 3 / 4 = 432 of
        // the 576 pixels rules out a filled square.
        EXPECT_GT(opaque, 20);
        EXPECT_LT(opaque, 24 * 24 * 3 / 4);
    }
}

TEST(SymbolTest, TintedSymbolsTakeOnlyTheirColour)
{
    struct Case {
        QString name;
        QColor color;
    };
    const Case cases[] = {
        { "checkmark.circle.fill", QColor(52, 199, 89) },
        { "exclamationmark.triangle.fill", QColor(255, 149, 0) },
        { "printer", QColor(20, 20, 20) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The size 28 with the last argument 2 must give a 56x56 image, as checked next.
        const QImage image = Symbol::tinted(c.name, 28, c.color, 2).toImage();
        EXPECT_EQ(image.size(), QSize(56, 56));
        EXPECT_GT(opaquePixels(image), 50);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Only fully opaque pixels are compared. Edge pixels with partial alpha may be
                // blended and are skipped.
                if (qAlpha(pixel) == 255) {
                    ASSERT_EQ(QColor(pixel).rgb(), c.color.rgb()) << x << "," << y;
                }
            }
    }
    // An unknown name yields a null icon, and a tinted image with not a single pixel above half
    // alpha.
    EXPECT_TRUE(Symbol::icon("no.such.symbol").isNull());
    EXPECT_EQ(opaquePixels(Symbol::tinted("no.such.symbol", 16, Qt::black).toImage()), 0);
}

// Toolbar buttons show the symbols as icons: without an icon theme, in the colour of the window's text, so
// that they stay visible on a dark window.
TEST(SymbolTest, IconsInAColourDrawTheOwnSymbolInIt)
{
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    const QColor light(235, 235, 240);
    for (const QString name : { "trash", "plus", "ellipsis.circle" }) {
        SCOPED_TRACE(name.toStdString());
        for (const int pixels : { 16, 24, 36 }) {
            // Each symbol is checked at three pixmap sizes, so every size the icon supplies is
            // drawn in the given colour.
            const QImage image = Symbol::icon(name, light).pixmap(pixels, pixels).toImage();
            // More opaque pixels than the side length, e.g. over 16 at 16x16, so a real shape and
            // not a few stray dots.
            EXPECT_GT(opaquePixels(image), pixels);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255) {
                        ASSERT_EQ(QColor(image.pixel(x, y)).rgb(), light.rgb()) << pixels << ": " << x << "," << y;
                    }
        }
    }
    EXPECT_TRUE(Symbol::icon("no.such.symbol", light).isNull());
}

// The whole table on one sheet, in the secondary colour as most views draw them.
TEST(SymbolTest, SheetOfAllSymbols)
{
    // The sheet is built and saved once per look, so the secondary colour is checked against both
    // palettes.
    for (const auto look : { test::Look::light, test::Look::dark }) {
        test::useLook(look);
        QWidget sheet;
        // The layout is parented to the sheet, and the widgets added to it end up owned by the
        // sheet, so the raw pointers need no deleting.
        auto* grid = new QGridLayout(&sheet);
        int index = 0;
        std::vector<SymbolView*> views;
        for (const auto& row : Symbol::table()) {
            auto* view = new SymbolView(row.name, 26);
            view->setFixedSize(52, 40);
            // The tint is a function of the palette rather than a fixed colour, so the view
            // follows whichever look is active.
            view->setTint([](const QPalette& palette) { return Colors::secondary(palette); });
            auto* caption = new QLabel(row.name);
            // Five columns, each symbol taking two grid rows. For example, index 7 lands in row 7
            // / 5 * 2 = 2, column 7 % 5 = 2, and its caption in row 3.
            grid->addWidget(view, index / 5 * 2, index % 5, Qt::AlignCenter);
            grid->addWidget(caption, index / 5 * 2 + 1, index % 5, Qt::AlignCenter);
            views.push_back(view);
            ++index;
        }
        const QImage image = test::saveScreenshot(sheet, "kit", "symbols", look);
        // At least five 52-pixel columns wide.
        EXPECT_GE(image.width(), 5 * 52);
        // Each view's resolved colour must equal the secondary colour of the sheet's own palette
        // in the current look.
        for (const auto* view : views)
            EXPECT_EQ(view->color(), Colors::secondary(sheet.palette())) << view->symbol().toStdString();
    }
}

} // namespace
} // namespace dotwren
