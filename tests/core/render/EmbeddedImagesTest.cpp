/*
 * Checks largestEmbeddedImage and drawsImageLargerThan against hand-built PDFs. Each case pairs a
 * document with the pixel count (width times height) of the largest image its pages draw. That
 * image may be drawn directly, through nested forms, a tiling pattern, an annotation appearance, a
 * Type 3 glyph or as an inline image, while an image only listed in resources counts as zero. The
 * same cases then check that the bound is crossed exactly at that count. Two more tests show that
 * a stream which unpacks without end is given up on, and that the page walk stops once the bound
 * is passed.
 */
#include "core/render/EmbeddedImages.h"

#include "tests/support/PdfFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>
#include <string>

namespace dotwren {
namespace {

using test::makeRawPDF;
using test::streamObject;

// The largest int64, so no image passes it and every page is looked at.
constexpr std::int64_t noBound = std::numeric_limits<std::int64_t>::max();

std::int64_t largestIn(const std::vector<std::uint8_t>& pdf, std::int64_t stopAbove = noBound)
{
    return largestEmbeddedImage(pdf, stopAbove);
}

// A one-page PDF whose content is the text given and whose resources hold the objects from 5 on.
std::vector<std::uint8_t> pagePdf(const std::string& content, const std::string& resources,
    const std::vector<std::string>& objects = {}, const std::string& pageExtra = "")
{
    // Objects 1 to 4 are the catalog, page tree, page and content stream; extra objects follow
    // from 5 in the order given, so resources refer to them as 5 0 R, 6 0 R and so on.
    std::vector<std::string> all { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R /Resources << " + resources + " >>"
            + pageExtra + " >>",
        streamObject("", content) };
    all.insert(all.end(), objects.begin(), objects.end());
    return makeRawPDF(all);
}

// The image declares width by height in 8-bit grey but carries only 16 zero bytes, so any count
// found must come from the dictionary and not from the data.
std::string imageObject(int width, int height, const std::string& extra = "")
{
    return streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height "
            + std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 " + extra,
        std::string(16, '\0'));
}

std::string formObject(const std::string& content, const std::string& resources)
{
    // A form carries its own resources, so a Do inside it resolves names there and not in the
    // page.
    return streamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + resources + " >>", content);
}

struct ImageCase {
    std::string what;
    std::vector<std::uint8_t> pdf;
    std::int64_t pixels;
};

// PDFs and the pixel count of the largest image their pages draw.
std::vector<ImageCase> imageCases()
{
    const std::string drawIm1 = "q 100 0 0 100 10 10 cm /Im1 Do Q";
    // The short keys /W and /H declare 5000 × 6000 = 30,000,000 pixels while holding a single data
    // byte.
    const std::string inlineImage = "BI /W 5000 /H 6000 /CS /G /BPC 1 ID\n" + std::string(1, '\0') + "\nEI";
    // The look reads a stream 16384 bytes at a time: this puts the "B" last in the first read.
    const std::string splitRead = "q 100 0 0 100 10 10 cm";
    // In the case where the dictionary goes on in the next stream, the first stream ends with "BI
    // /W 5000", the first 10 characters of inlineImage. substr(10) then resumes at " /H 6000", so
    // the dictionary spans both content streams.
    std::vector<ImageCase> cases = {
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
                { streamObject("/Subtype /Image /ImageMask true /Width 9000 /Height 9000", "\xff") }),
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
                { streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
                               "/Resources << /XObject << /Im1 6 0 R >> >>",
                      "q 4 0 0 4 0 0 cm /Im1 Do Q"),
                    imageObject(7000, 7000) }),
            49'000'000 },
        { "an image in a printed annotation's appearance",
            pagePdf("", "",
                { "<< /Type /Annot /Subtype /Stamp /Rect [0 0 100 100] /F 4 /AP << /N 6 0 R >> >>",
                    formObject(drawIm1, "/XObject << /Im1 7 0 R >>"), imageObject(8000, 9000) },
                " /Annots [5 0 R]"),
            72'000'000 },
        { "an image whose size is abbreviated",
            pagePdf(drawIm1, "/XObject << /Im1 5 0 R >>",
                { streamObject(
                    "/Subtype /Image /W 7000 /H 8000 /ColorSpace /DeviceGray /BitsPerComponent 8", "\xff") }),
            56'000'000 },
        { "an inline image in a Type 3 glyph",
            pagePdf("BT /F1 10 Tf 10 10 Td (a) Tj ET", "/Font << /F1 5 0 R >>",
                { "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                  "/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                  "/LastChar 97 /Widths [1000] >>",
                    streamObject("", "1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm " + inlineImage + " Q") }),
            30'000'000 },
        { "an inline image whose dictionary goes on in the next content stream",
            makeRawPDF({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents [4 0 R 5 0 R] >>",
                streamObject("", "q 100 0 0 100 10 10 cm BI /W 5000"),
                streamObject("", inlineImage.substr(10) + " Q") }),
            30'000'000 },
        { "an inline image named in a string",
            pagePdf("BT /F1 10 Tf (BI ) Tj ET", "/Font << /F1 5 0 R >>",
                { "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" }),
            0 },
        { "an inline image whose operator is split between two reads of the stream",
            pagePdf(splitRead + std::string(16383 - splitRead.size(), ' ') + inlineImage + " Q", ""), 30'000'000 },
        { "an inline image after more content than the look at the streams reads",
            makeRawPDF({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R >>",
                test::deflatedStream(
                    "", std::string(24 << 20, ' ') + "q 100 0 0 100 10 10 cm " + inlineImage + " Q") }),
            30'000'000 },
        { "no PDF", std::vector<std::uint8_t>(100, 'x'), 0 },
    };
    // Each way of hiding the size declares 20000 × 20000, so every such case expects 400,000,000
    // pixels.
    for (test::ImagePdf& hiding : test::pdfsHidingAnImageSize(20000, 20000))
        cases.push_back({ hiding.what, std::move(hiding.bytes), 400'000'000 });
    return cases;
}

TEST(EmbeddedImagesTest, TheLargestImageThePagesDrawIsFoundWhereverItIsDrawn)
{
    for (const ImageCase& row : imageCases()) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(largestIn(row.pdf), row.pixels);
    }
}

// The look at the document's objects may send a document on to its pages, but never lets one by
// that they would not.
TEST(EmbeddedImagesTest, TheBoundIsPassedExactlyWhenThePagesDrawAnImagePastIt)
{
    // No image is larger than its own count, so that bound must not be passed; one less must be
    // passed whenever a drawn image exists.
    for (const ImageCase& row : imageCases()) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(drawsImageLargerThan(row.pdf, row.pixels));
        // Cases without a drawn image expect 0 and are skipped, since a bound of -1 has nothing to
        // test.
        if (row.pixels > 0) {
            EXPECT_TRUE(drawsImageLargerThan(row.pdf, row.pixels - 1));
        }
    }
}

// A zlib stream of `megabytes` megabytes of zeros, made without packing them all: after a full flush
// deflate starts afresh, so every further megabyte packs to the same bytes. Its checksum is left as
// for two megabytes, which poppler does not check.
std::string deflatedZeros(int megabytes)
{
    z_stream packer {};
    deflateInit(&packer, Z_BEST_COMPRESSION);
    std::string zeros(1 << 20, '\0');
    // Deflates the megabyte of zeros, or no input at all, into a 64 KiB buffer and returns only
    // the bytes written.
    const auto pack = [&](bool input, int flush) {
        std::string out(1 << 16, '\0');
        packer.next_in = reinterpret_cast<Bytef*>(zeros.data());
        packer.avail_in = input ? uInt(zeros.size()) : 0;
        packer.next_out = reinterpret_cast<Bytef*>(out.data());
        packer.avail_out = uInt(out.size());
        deflate(&packer, flush);
        out.resize(out.size() - packer.avail_out);
        return out;
    };
    // The first megabyte's output also carries the zlib header, so it cannot be reused; the second
    // one, packed after a full flush, is the repeatable block.
    std::string packed = pack(true, Z_FULL_FLUSH);
    const std::string megabyte = pack(true, Z_FULL_FLUSH);
    // Starting at 1 adds megabytes minus 1 copies to the first, for megabytes megabytes in all.
    for (int index = 1; index < megabytes; ++index)
        packed += megabyte;
    packed += pack(false, Z_FINISH);
    deflateEnd(&packer);
    return packed;
}

// A stream that no page draws and that unpacks to 64 GB, packed twice: the look at the document's
// streams gives up on it long before, and leaves the answer to the pages.
TEST(EmbeddedImagesTest, AStreamThatUnpacksWithoutEndIsNotReadToItsEnd)
{
    // 64 << 10 megabytes are 65,536 MB, the 64 GB of zeros.
    const std::string once = deflatedZeros(64 << 10);
    // compressBound gives the worst-case packed size, so compress has room; the resize then keeps
    // only what it wrote.
    std::string twice(compressBound(uLong(once.size())), '\0');
    uLongf size = uLongf(twice.size());
    compress(
        reinterpret_cast<Bytef*>(twice.data()), &size, reinterpret_cast<const Bytef*>(once.data()), uLong(once.size()));
    twice.resize(size);
    // The stream sits among the objects but in no resources, so no page draws it, and its filter
    // list unpacks it twice.
    const std::vector<std::uint8_t> pdf
        = pagePdf("0 g 0 0 10 10 re f", "", { streamObject("/Filter [/FlateDecode /FlateDecode]", twice) });
    EXPECT_FALSE(drawsImageLargerThan(pdf, 1'000'000));
}

// Once an image passes the bound the pages after it are not looked at.
TEST(EmbeddedImagesTest, LookingStopsAfterThePageWithAnImagePastTheBound)
{
    // The small image's 3000 × 3000 = 9,000,000 pixels already pass 1,000,000, so with that bound
    // the walk stops on page one and reports 9,000,000. With no bound it reaches the second page's
    // 9000 × 9000 = 81,000,000.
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
