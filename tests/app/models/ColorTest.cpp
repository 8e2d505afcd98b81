/*
 * Checks that Color::brand reads the application palette at every call. Setting a light, then a
 * dark, then another light palette gives the matching brand colour each time, as an opaque RGB
 * colour within 0.0005 per channel.
 */
#include "app/models/Color.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

QPalette paletteOf(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

void expectColor(const QColor& color, double red, double green, double blue)
{
    EXPECT_EQ(color.spec(), QColor::Rgb);
    EXPECT_NEAR(color.redF(), red, 0.0005);
    EXPECT_NEAR(color.greenF(), green, 0.0005);
    EXPECT_NEAR(color.blueF(), blue, 0.0005);
    EXPECT_EQ(color.alphaF(), 1.0);
}

TEST(ColorTest, BrandFollowsTheApplicationsPaletteAtEachUse)
{
    struct Row {
        const char* what;
        QPalette palette;
        double red, green, blue;
    };
    const Row rows[] = {
        { "light", paletteOf(QColor(239, 239, 239), Qt::black), 0.769, 0.314, 0.059 },
        { "dark", paletteOf(QColor(30, 30, 30), QColor(230, 230, 230)), 1.0, 0.561, 0.271 },
        { "light again", paletteOf(Qt::white, QColor(40, 40, 40)), 0.769, 0.314, 0.059 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QApplication::setPalette(row.palette);
        expectColor(Color::brand(), row.red, row.green, row.blue);
    }
}

} // namespace
} // namespace dotwren::test
