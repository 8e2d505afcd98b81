/*
 * Checks the named colours against the light and dark looks that Appearance::apply installs. For
 * each look, orange and green take fixed values, while secondary and windowBackground come from
 * the application palette. Tertiary and primary80 keep a colour but lower its alpha, and
 * Appearance::apply puts a Fusion base style under a proxy style.
 */
#include "app/kit/Colors.h"
#include "app/kit/Appearance.h"
#include "app/models/Color.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(ColorsTest, NamedColoursFollowTheLook)
{
    struct Case {
        bool dark;
        QColor orange;
        QColor green;
    };
    const Case cases[] = {
        { false, QColor(255, 149, 0), QColor(52, 199, 89) },
        { true, QColor(255, 159, 10), QColor(48, 209, 88) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        // Each case applies its look first, then reads the application's palette and style as that
        // call left them.
        Appearance::apply(c.dark);
        const QPalette palette = QApplication::palette();
        const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
        EXPECT_EQ(Color::isDark(palette), c.dark);
        EXPECT_EQ(Colors::orange(palette), c.orange);
        EXPECT_EQ(Colors::green(palette), c.green);
        EXPECT_EQ(Colors::secondary(palette), palette.color(QPalette::PlaceholderText));
        EXPECT_EQ(Colors::windowBackground(palette), palette.color(QPalette::Window));
        // Tertiary has secondary's colour at 0.6 of its alpha. For example, a secondary alpha of
        // 0.5 gives a tertiary alpha of 0.3, within 0.01.
        EXPECT_NEAR(Colors::tertiary(palette).alphaF(), Colors::secondary(palette).alphaF() * 0.6, 0.01);
        EXPECT_EQ(Colors::tertiary(palette).rgb(), Colors::secondary(palette).rgb());
        EXPECT_NEAR(Colors::primary80(palette).alphaF(), 0.8, 0.01);
        // Dimmed text stays readable but lighter than text against the window.
        const int window = palette.color(QPalette::Window).lightness();
        const int text = palette.color(QPalette::Text).lightness();
        const QColor secondary = Colors::secondary(palette);
        // Blends secondary over the window by its alpha. For example, an alpha of 0.5, a lightness
        // of 100 and a window at 240 give 0.5·100 + 0.5·240 = 170, which is 70 from the window: it
        // passes the 60 floor and must stay under the text's distance.
        const double shown = secondary.alphaF() * secondary.lightness() + (1 - secondary.alphaF()) * window;
        EXPECT_GT(std::abs(shown - window), 60);
        EXPECT_LT(std::abs(shown - window), std::abs(text - window));
    }
}

} // namespace
} // namespace dotwren
