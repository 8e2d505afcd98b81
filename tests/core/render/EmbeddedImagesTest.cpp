#include "core/render/EmbeddedImages.h"

#include "tests/support/PdfFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace dotwren {
namespace {

using test::makeRawPDF;

constexpr std::int64_t noBound = std::numeric_limits<std::int64_t>::max();

std::int64_t largestIn(const std::vector<std::uint8_t>& pdf, std::int64_t stopAbove = noBound)
{
    return largestEmbeddedImage(pdf, stopAbove);
}

// A one-page PDF whose content is the text given and whose resources hold the objects from 5 on.
std::vector<std::uint8_t> pagePdf(const std::string& content, const std::string& resources,
    const std::vector<std::string>& objects = {}, const std::string& pageExtra = "")
{
    std::vector<std::string> all { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R /Resources << " + resources + " >>"
            + pageExtra + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream" };
    all.insert(all.end(), objects.begin(), objects.end());
    return makeRawPDF(all);
}

std::string imageObject(int width, int height, const std::string& extra = "")
{
    const std::string pixels(16, '\0');
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height)
        + " /ColorSpace /DeviceGray /BitsPerComponent 8 " + extra + " /Length 16 >>\nstream\n" + pixels + "\nendstream";
}

std::string formObject(const std::string& content, const std::string& resources)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + resources + " >> /Length "
        + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

TEST(EmbeddedImagesTest, TheLargestImageThePagesDrawIsFoundWhereverItIsDrawn)
{
    const std::string drawIm1 = "q 100 0 0 100 10 10 cm /Im1 Do Q";
    struct Row {
        std::string what;
        std::vector<std::uint8_t> pdf;
        std::int64_t pixels;
    };
    const Row rows[] = {
        { "no image", test::makePDF({ test::FixturePage {} }), 0 },
        { "one image", pagePdf(drawIm1, "/XObject << /Im1 5 0 R >>", { imageObject(300, 200) }), 60000 },
        { "the larger of two",
            pagePdf(drawIm1 + " q 50 0 0 50 0 0 cm /Im2 Do Q", "/XObject << /Im1 5 0 R /Im2 6 0 R >>",
                { imageObject(10, 10), imageObject(20000, 20000) }),
            400'000'000 },
        { "an image in the resources that no page draws",
            pagePdf("0 g 0 0 10 10 re f", "/XObject << /Im1 5 0 R >>", { imageObject(20000, 20000) }), 0 },
        { "an image mask",
            pagePdf(drawIm1, "/XObject << /Im1 5 0 R >>",
                { "<< /Subtype /Image /ImageMask true /Width 9000 /Height 9000 /Length 1 "
                  ">>\nstream\n\xff\nendstream" }),
            81'000'000 },
        { "a soft mask larger than its image",
            pagePdf(
                drawIm1, "/XObject << /Im1 5 0 R >>", { imageObject(10, 10, "/SMask 6 0 R"), imageObject(9000, 9001) }),
            81'009'000 },
        { "an image in a form in a form",
            pagePdf("/Fm1 Do", "/XObject << /Fm1 5 0 R >>",
                { formObject("/Fm2 Do", "/XObject << /Fm2 6 0 R >>"), formObject(drawIm1, "/XObject << /Im1 7 0 R >>"),
                    imageObject(3000, 4000) }),
            12'000'000 },
        { "an inline image in a form",
            pagePdf("/Fm1 Do", "/XObject << /Fm1 5 0 R >>",
                { formObject("BI /Width 5000 /Height 6000 /ColorSpace /DeviceGray /BitsPerComponent 1 ID\n"
                        + std::string(1, '\0') + "\nEI",
                    "") }),
            30'000'000 },
        { "an image in a tiling pattern",
            pagePdf("/Pattern cs /P1 scn 0 0 288 432 re f", "/Pattern << /P1 5 0 R >>",
                { "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Resources << "
                  "/XObject << /Im1 6 0 R >> >> /Length 26 >>\nstream\nq 4 0 0 4 0 0 cm /Im1 Do Q\nendstream",
                    imageObject(7000, 7000) }),
            49'000'000 },
        { "an image in a printed annotation's appearance",
            pagePdf("", "",
                { "<< /Type /Annot /Subtype /Stamp /Rect [0 0 100 100] /F 4 /AP << /N 6 0 R >> >>",
                    formObject(drawIm1, "/XObject << /Im1 7 0 R >>"), imageObject(8000, 9000) },
                " /Annots [5 0 R]"),
            72'000'000 },
        { "no PDF", std::vector<std::uint8_t>(100, 'x'), 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(largestIn(row.pdf), row.pixels);
    }
    for (const test::ImagePdf& hiding : test::pdfsHidingAnImageSize(20000, 20000)) {
        SCOPED_TRACE(hiding.what);
        EXPECT_EQ(largestIn(hiding.bytes), 400'000'000);
    }
}

// Once an image passes the bound the pages after it are not looked at.
TEST(EmbeddedImagesTest, LookingStopsAfterThePageWithAnImagePastTheBound)
{
    test::FixturePage small;
    small.image = test::FixtureImage { { 10, 10, 100, 100 }, 3000, 3000, 16, {} };
    test::FixturePage large = small;
    large.image->width = large.image->height = 9000;
    const std::vector<std::uint8_t> pdf = test::makePDF({ small, large });
    EXPECT_EQ(largestIn(pdf, 1'000'000), 9'000'000);
    EXPECT_EQ(largestIn(pdf), 81'000'000);
}

} // namespace
} // namespace dotwren
