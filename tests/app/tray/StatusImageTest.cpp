#include "app/tray/StatusImage.h"

#include "app/tray/TraySymbols.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace dotwren {
namespace {

const QColor baseColour(0, 0, 255);
const QColor badgeColour(255, 0, 0);

// Symbols as solid squares, so that every pixel tells which picture it came from; names outside
// known are missing.
SymbolPainter squares(std::set<QString> known)
{
    return [known](const QString& name, int pixels) {
        if (!known.count(name))
            return QImage();
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(name == badgeSymbol() ? badgeColour : baseColour);
        return image;
    };
}

const std::set<QString> allSymbols { "printer", "printer.filled.and.paper", "exclamationmark.circle.fill" };

TEST(StatusImageTest, TheBadgeSitsAtTheLowerRightOfALargerCanvasWithAClearRing)
{
    const QImage image = statusImage(false, badgeSymbol(), 15, squares(allSymbols));
    ASSERT_EQ(image.size(), QSize(18, 17));
    // The badge is 8 of 15: its square fills the lower right corner.
    EXPECT_EQ(image.pixelColor(17, 16), badgeColour);
    EXPECT_EQ(image.pixelColor(10, 9), badgeColour);
    // The printer stays where the badge and its ring are far.
    EXPECT_EQ(image.pixelColor(0, 0), baseColour);
    EXPECT_EQ(image.pixelColor(14, 0), baseColour);
    // Just outside the badge's square, over the printer, the ring is cut clear.
    for (const QPoint ring : { QPoint(9, 12), QPoint(13, 8), QPoint(14, 8) })
        EXPECT_EQ(image.pixelColor(ring).alpha(), 0) << ring.x() << "," << ring.y();
    // Outside the printer and the badge the canvas is transparent.
    EXPECT_EQ(image.pixelColor(17, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 16).alpha(), 0);
}

TEST(StatusImageTest, MissingSymbolsFallBack)
{
    struct Row {
        const char* name;
        bool printing;
        std::set<QString> known;
        QSize size;
        QColor corner;
    };
    const Row rows[] = {
        { "the printer with paper", true, allSymbols, { 18, 17 }, badgeColour },
        { "no printer with paper: the printer", true, { "printer", "exclamationmark.circle.fill" }, { 18, 17 },
            badgeColour },
        { "no badge symbol: the printer alone", false, { "printer", "printer.filled.and.paper" }, { 15, 15 },
            baseColour },
        { "no printer at all: an empty image", true, { "exclamationmark.circle.fill" }, { 0, 0 }, QColor() },
    };
    for (const Row& row : rows) {
        const QImage image = statusImage(row.printing, badgeSymbol(), 15, squares(row.known));
        EXPECT_EQ(image.size(), row.size) << row.name;
        if (!image.isNull()) {
            EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), row.corner) << row.name;
        }
    }
}

TEST(StatusImageTest, WithoutABadgeTheImageIsTheBaseAlone)
{
    const QImage image = statusImage(true, std::nullopt, 19, squares(allSymbols));
    EXPECT_EQ(image.size(), QSize(19, 19));
    EXPECT_EQ(image.pixelColor(18, 18), baseColour);
}

TEST(StatusImageTest, TheTraysSymbolsAreAllThere)
{
    for (const QString& name :
        { QStringLiteral("printer"), QStringLiteral("printer.filled.and.paper"), badgeSymbol() }) {
        const QImage image = traySymbol(name, 22);
        ASSERT_EQ(image.size(), QSize(22, 22)) << name.toStdString();
        int opaque = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                opaque += image.pixelColor(x, y).alpha() > 128;
        EXPECT_GT(opaque, 22) << name.toStdString();
    }
    EXPECT_TRUE(traySymbol(QStringLiteral("no.such.symbol"), 22).isNull());
}

} // namespace
} // namespace dotwren
