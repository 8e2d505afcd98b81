/*
 * Checks labelImage, which wraps a shared MonoBitmap as an 8-bit grey QImage reading one byte per
 * dot, row by row, from the bitmap's own byte vector. It gives no image when the bitmap is null,
 * or when the bitmap is rejected, as in each of the four listed cases with wrong sizes or byte
 * counts.
 */
#include "app/models/LabelImage.h"

#include "tests/support/TestBitmaps.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

TEST(LabelImageTest, AGreyImageOfOnePixelPerDotOnTheBitmapsOwnBytes)
{
    auto bitmap = std::make_shared<const MonoBitmap>(bitmapFromRows({
        "#..#.",
        ".##..",
        "....#",
    }));
    const std::optional<QImage> image = labelImage(bitmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(image->size(), QSize(5, 3));
    EXPECT_EQ(image->bytesPerLine(), 5);
    // Comparing addresses shows the image reads the vector in place; a copied image would pass
    // every pixel check below and still fail here.
    EXPECT_EQ(image->constBits(), bitmap->pixels.data()) << "the pixels are shared, not copied";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image->pixelColor(x, y).value(), bitmap->pixels[size_t(y * 5 + x)]) << x << "," << y;
    }
}

TEST(LabelImageTest, TheImageKeepsTheBitmapAlive)
{
    std::optional<QImage> image;
    {
        auto bitmap = std::make_shared<const MonoBitmap>(filledBitmap(4, 2, 0x00));
        // The bitmap's last named shared_ptr ends with this block, so the image must hold a
        // reference of its own for the reads below to stay valid.
        image = labelImage(bitmap);
    }
    ASSERT_TRUE(image);
    const QImage copy = *image;
    // After the reset the copy is the image's only holder; pixel (3, 1) is the last of the 8 zero
    // bytes, which reads as black.
    image.reset();
    EXPECT_EQ(copy.pixelColor(3, 1), QColor(Qt::black));
}

TEST(LabelImageTest, ABitmapWhoseSizeDoesNotMatchItsBytesGivesNone)
{
    struct Row {
        const char* what;
        MonoBitmap bitmap;
    };
    // 15 and 17 bytes miss 4 × 4 = 16 by one either way, while -4 × -4 is 16 exactly, so the
    // negative row is rejected for its sign, not its count.
    const Row rows[] = {
        { "no pixels", MonoBitmap { 0, 0, {} } },
        { "too few bytes", MonoBitmap { 4, 4, std::vector<std::uint8_t>(15, 0xFF) } },
        { "too many bytes", MonoBitmap { 4, 4, std::vector<std::uint8_t>(17, 0xFF) } },
        { "negative width", MonoBitmap { -4, -4, std::vector<std::uint8_t>(16, 0xFF) } },
    };
    for (const Row& row : rows)
        EXPECT_FALSE(labelImage(std::make_shared<const MonoBitmap>(row.bitmap))) << row.what;
    EXPECT_FALSE(labelImage(nullptr));
}

} // namespace
} // namespace dotwren::test
