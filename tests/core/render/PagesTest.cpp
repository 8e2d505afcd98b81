/*
 * Checks loadPages, which turns bytes into a list of pages from a PDF or a common image format,
 * and isPDF. Bad input must come out as UserError with the title and the start of the details
 * pinned here, including the 64-megapixel cap on images both inside PDFs and decoded. Other tests
 * cover how far in the PDF marker may appear, page size from crop box and rotation, page order,
 * and image formats.
 */
#include "core/render/Pages.h"
#include "core/base/UserError.h"
#include "tests/support/PdfFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dotwren {
namespace {

using test::FixturePage;
using test::makePDF;

std::vector<std::uint8_t> bytesOf(const std::string& text) { return { text.begin(), text.end() }; }

// The title tells the catalogue's errors apart.
std::string loadError(const std::vector<std::uint8_t>& bytes)
{
    // Returns "no error" when loading succeeds; any exception other than UserError escapes and
    // fails the test.
    try {
        loadPages(bytes);
    } catch (const UserError& error) {
        return error.title;
    }
    return "no error";
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> randomBytes(size_t count)
{
    // A fixed seed gives the same bytes on every run; only the low byte of each draw is kept.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

// A BMP of grey noise whose pixel bytes carry "%PDF" at the given offset of the file.
std::vector<std::uint8_t> imageWithMarkerAt(size_t offset)
{
    QImage image(40, 40, QImage::Format_RGB888);
    image.fill(Qt::gray);
    std::vector<std::uint8_t> bytes = test::encodeImage(image, "BMP");
    // A count of 4 copies the letters without the string's terminating null.
    std::copy_n("%PDF", 4, bytes.begin() + ptrdiff_t(offset));
    return bytes;
}

// A page drawing an image object that declares this many pixels but holds only a few of them.
std::vector<std::uint8_t> pdfWithImage(std::int64_t width, std::int64_t height)
{
    FixturePage page;
    page.image = test::FixtureImage { { 10, 10, 200, 200 }, width, height, 64, {} };
    return makePDF({ page });
}

// One byte a pixel decoded, so that only a bound on the pixels refuses it, not one on the bytes.
std::vector<std::uint8_t> whiteGreyImage(int width, int height)
{
    // Grayscale8 stores one byte per pixel.
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0xFF);
    return test::encodeImage(image);
}

// Each refusal says why in its details, which the print window shows with a file it could not print.
TEST(PagesTest, BadInputGivesTheCatalogueErrorsWithTheReason)
{
    const std::vector<std::uint8_t> pdf = makePDF({ FixturePage {} });
    const std::string unreadable = UserError::unreadable.title;
    const std::string notADocument = "It isn’t a PDF or an image.";
    const std::string damagedPdf = "The PDF is damaged. Save or download it again.";
    const std::string largePdfImage = "The PDF holds an image too large to print (more than 64 megapixels).";
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
        // The beginning of the error's details; empty for none.
        std::string why;
    };
    // The cap sits at 8192 × 8192 = 67,108,864 pixels: that count loads, while 8192 × 8193 =
    // 67,117,056 is refused, as is 8200 × 8200 = 67,240,000 for a decoded image.
    const Row rows[] = {
        { "nothing", {}, unreadable, notADocument },
        { "random bytes", randomBytes(4000), unreadable, notADocument },
        { "plain text", bytesOf("Dear printer,\nplease print this.\n"), unreadable, notADocument },
        { "PostScript", bytesOf("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 288 432\nshowpage\n"), UserError::needsSetup.title,
            "" },
        { "PDF cut after its header", cut(pdf, 20), unreadable, damagedPdf },
        { "PDF wanting a password", test::makePasswordPDF(), unreadable,
            "The PDF is locked with a password. Save a copy without one." },
        { "PDF without pages", makePDF({}), UserError::emptyPDF.title, "" },
        { "PDF whose page tree loops", test::makeLoopingPDF(), unreadable,
            "The PDF is damaged: none of its pages can be read." },
        { "PDF with an image of 20000 x 20000 pixels", pdfWithImage(20000, 20000), unreadable, largePdfImage },
        { "PDF with an image just above 64 megapixels", pdfWithImage(8192, 8193), unreadable, largePdfImage },
        { "PDF with an image of 64 megapixels", pdfWithImage(8192, 8192), "no error", "" },
        { "image of zero size", test::encodeImage(QImage(), "PNG"), unreadable, notADocument },
        { "PNG cut in its header", cut(test::encodeImage(QImage(8, 8, QImage::Format_RGB32)), 20), unreadable,
            "The image is damaged. Save or download it again." },
        { "image of more than 64 megapixels", whiteGreyImage(8200, 8200), unreadable,
            "The image is too large to print (more than 64 megapixels)." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string title = "no error";
        std::string details;
        try {
            loadPages(row.bytes);
        } catch (const UserError& error) {
            title = error.title;
            details = error.details.value_or("");
        }
        EXPECT_EQ(title, row.error);
        // The details must begin with the expected reason and be empty exactly when no reason is
        // expected, so rows without one also prove that no details were given.
        EXPECT_EQ(details.substr(0, row.why.size()), row.why) << details;
        EXPECT_EQ(details.empty(), row.why.empty()) << details;
    }
    // However a PDF says an image's size, one past the bound is refused before its pixels are read.
    for (const test::ImagePdf& pdf : test::pdfsHidingAnImageSize(20000, 20000)) {
        SCOPED_TRACE(pdf.what);
        EXPECT_EQ(loadError(pdf.bytes), UserError::unreadable.title);
    }
    // 800 × 600 = 480,000 pixels is far under the cap, so every way of hiding the size must still
    // load.
    for (const test::ImagePdf& pdf : test::pdfsHidingAnImageSize(800, 600)) {
        SCOPED_TRACE(pdf.what);
        EXPECT_EQ(loadError(pdf.bytes), "no error");
    }
}

TEST(PagesTest, PDFMarkerCountsOnlyInTheFirst1024Bytes)
{
    // Within the first 1024 bytes the noise is taken for a PDF, which poppler cannot open; beyond
    // them it is decoded as the image it is.
    EXPECT_TRUE(isPDF(imageWithMarkerAt(1020)));
    EXPECT_EQ(loadError(imageWithMarkerAt(1020)), UserError::unreadable.title);
    EXPECT_FALSE(isPDF(imageWithMarkerAt(1030)));
    const std::vector<std::uint8_t> image = imageWithMarkerAt(1030);
    const Pages pages = loadPages(image);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->size().width, 40);
    // A page made from an image measures in its pixels: 40 wide at one dot per unit.
    EXPECT_EQ(pages[0]->dotsPerUnit(), 1);
}

TEST(PagesTest, PDFWithJunkBeforeItsHeaderIsStillAPDF)
{
    // 1020 spaces put "%PDF" at offset 1020, still inside the first 1024 bytes.
    std::vector<std::uint8_t> bytes = bytesOf(std::string(1020, ' '));
    const std::vector<std::uint8_t> pdf = makePDF({ FixturePage {} });
    bytes.insert(bytes.end(), pdf.begin(), pdf.end());
    EXPECT_EQ(loadPages(bytes).size(), 1u);
}

TEST(PagesTest, PageSizeIsTheCropBoxTurnedByTheRotation)
{
    struct Row {
        int rotate;
        double width;
        double height;
    };
    // Rotation counts modulo 360 with negatives included, so -90 acts as 270 and 450 as 90. The
    // crop box is 200 × 300 and a quarter turn swaps the two sides; the 400 × 500 media box plays
    // no part in the size.
    const Row rows[] = { { 0, 200, 300 }, { 90, 300, 200 }, { 180, 200, 300 }, { 270, 300, 200 }, { -90, 300, 200 },
        { 450, 300, 200 }, { -180, 200, 300 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rotate);
        FixturePage page;
        page.width = 400;
        page.height = 500;
        page.cropBox = { { 50, 100, 250, 400 } };
        page.rotate = row.rotate;
        const std::vector<std::uint8_t> pdf = makePDF({ page });
        const Pages pages = loadPages(pdf);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_DOUBLE_EQ(pages[0]->size().width, row.width);
        EXPECT_DOUBLE_EQ(pages[0]->size().height, row.height);
        // Dots per unit stays the same for every rotation.
        EXPECT_NEAR(pages[0]->dotsPerUnit(), 2.8222222, 1e-6);
    }
}

TEST(PagesTest, PagesComeInOrder)
{
    const std::vector<std::uint8_t> pdf = makePDF(
        { test::pageWithBoxes(100, 200, {}), test::pageWithBoxes(300, 400, {}), test::pageWithBoxes(500, 600, {}) });
    const Pages pages = loadPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    // Distinct widths show that the pages come back in document order.
    EXPECT_EQ(pages[0]->size().width, 100);
    EXPECT_EQ(pages[1]->size().width, 300);
    EXPECT_EQ(pages[2]->size().width, 500);
}

TEST(PagesTest, ImagesOfEveryCommonFormatLoad)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    for (const char* format : { "PNG", "JPEG", "BMP" }) {
        SCOPED_TRACE(format);
        const std::vector<std::uint8_t> bytes = test::encodeImage(image, format);
        const Pages pages = loadPages(bytes);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0]->size().width, 30);
        EXPECT_EQ(pages[0]->size().height, 20);
    }
}

} // namespace
} // namespace dotwren
