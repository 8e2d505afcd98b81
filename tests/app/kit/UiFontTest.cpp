/*
 * Checks that uiFont and uiMonospaceFont size text against the application's body font. A 13-point
 * request gives the body's pixel size, and other sizes scale in proportion, rounded to whole
 * pixels. The first test sets the body in pixels. The second gives it in points, where the
 * screen's logical DPI decides the pixels.
 */
#include "app/kit/UiFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(UiFontTest, PointsScaleWithTheDesktopBodySize)
{
    struct Case {
        int bodyPixels;
        double points;
        QFont::Weight weight;
        int pixels;
    };
    // With a 16 px body, 13 pt maps to 16 px. So 22 pt gives 22 * 16 / 13 ≈ 27.08, rounded to 27,
    // and 11 pt gives ≈ 13.54, rounded to 14.
    const Case cases[] = {
        { 13, 13, QFont::Normal, 13 },
        { 13, 22, QFont::DemiBold, 22 },
        { 13, 11, QFont::Normal, 11 },
        { 16, 13, QFont::Medium, 16 },
        { 16, 22, QFont::DemiBold, 27 },
        { 16, 11, QFont::Normal, 14 },
        { 10, 26, QFont::Normal, 20 },
    };
    // The application font is global, so it is restored after the cases.
    const QFont saved = QApplication::font();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bodyPixels << " px body, " << c.points << " pt");
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(c.bodyPixels);
        QApplication::setFont(body);
        const QFont font = uiFont(c.points, c.weight);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.family(), body.family());
        EXPECT_EQ(uiMonospaceFont(c.points).pixelSize(), c.pixels);
        // The monospace font takes the same pixel size but must resolve to a fixed-pitch face.
        EXPECT_TRUE(QFontInfo(uiMonospaceFont(c.points)).fixedPitch());
    }
    QApplication::setFont(saved);
}

TEST(UiFontTest, BodyGivenInPointsCountsAtTheScreensResolution)
{
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(9.75); // 13 px at 96 dpi
    QApplication::setFont(body);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // 9.75 pt is 9.75 * dpi / 72 px, e.g. 13 px at 96 dpi. A 13 pt request equals that, and 26 pt
    // doubles it before rounding.
    EXPECT_EQ(uiFont(13).pixelSize(), qRound(9.75 * dpi / 72));
    EXPECT_EQ(uiFont(26).pixelSize(), qRound(2 * 9.75 * dpi / 72));
}

} // namespace
} // namespace dotwren
