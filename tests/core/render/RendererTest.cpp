#include "core/render/Renderer.h"
#include "core/render/ContentBounds.h"
#include "core/render/Pages.h"
#include "core/render/RowBand.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/LiveHeap.h"
#include "tests/support/PdfFixtures.h"

#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace dotwren {
namespace {

using test::FixtureBox;
using test::FixturePage;
using test::makePDF;
using test::pageWithBoxes;

constexpr double a4W = 595.276;
constexpr double a4H = 841.89;

Options untrimmed()
{
    Options opts;
    opts.trim = false;
    return opts;
}

MonoBitmap renderOne(const std::vector<std::uint8_t>& bytes, const Options& opts)
{
    std::vector<MonoBitmap> labels = renderDocument(bytes, opts);
    EXPECT_EQ(labels.size(), 1u);
    return labels.empty() ? MonoBitmap {} : labels.front();
}

// The smallest rectangle of black dots: left, top, right and bottom, inclusive, rows from the top.
struct DotBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

DotBox inkOf(const MonoBitmap& bitmap)
{
    DotBox box { bitmap.width, bitmap.height, -1, -1 };
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.pixels[size_t(y) * bitmap.width + x] == 0x00) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

void expectBox(const DotBox& box, double left, double top, double right, double bottom)
{
    EXPECT_NEAR(box.left, left, 1.5);
    EXPECT_NEAR(box.top, top, 1.5);
    EXPECT_NEAR(box.right, right, 1.5);
    EXPECT_NEAR(box.bottom, bottom, 1.5);
}

bool isBlackOrWhite(const MonoBitmap& bitmap)
{
    return bitmap.pixels.size() == size_t(bitmap.width) * bitmap.height
        && std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](auto v) { return v == 0x00 || v == 0xFF; });
}

bool blackAt(const MonoBitmap& bitmap, double fx, double fy)
{
    const int x = std::clamp(int(fx * bitmap.width), 0, bitmap.width - 1);
    const int y = std::clamp(int(fy * bitmap.height), 0, bitmap.height - 1);
    return bitmap.pixels[size_t(y) * bitmap.width + x] == 0x00;
}

// Three black squares in the corners of the rectangle: top left, bottom left and bottom right
// (PDF space). Turned a quarter clockwise, the top-left square lands at the top right.
std::vector<FixtureBox> cornerMarks(double x, double y, double width, double height)
{
    const double side = std::min(width, height) / 5;
    return { { x, y + height - side, side, side }, { x, y, side, side }, { x + width - side, y, side, side } };
}

bool isTurned(const MonoBitmap& bitmap)
{
    const DotBox ink = inkOf(bitmap);
    const MonoBitmap& b = bitmap;
    const auto at = [&](int x, int y) { return b.pixels[size_t(y) * b.width + x] == 0x00; };
    EXPECT_TRUE(at(ink.left + 2, ink.top + 2)) << "no mark at the top left";
    return at(ink.right - 2, ink.top + 2);
}

TEST(RendererTest, LabelSizeComesFromThePageOrTheOptions)
{
    struct Row {
        const char* what;
        double width; // points
        double height;
        PrinterProfile profile;
        std::optional<LabelSize> label;
        int dotsW;
        int dotsH;
    };
    const Row rows[] = {
        { "4x6 in portrait", 288, 432, PrinterProfile::munbyn, {}, 813, 1219 },
        { "4x6 in landscape, wider than the head", 432, 288, PrinterProfile::munbyn, {}, 800, 1200 },
        { "A4 onto the fallback label", a4W, a4H, PrinterProfile::munbyn, {}, 800, 1200 },
        { "exactly 110 mm wide: capped at 864", 110 * pointsPerMM, 150 * pointsPerMM, PrinterProfile::munbyn, {}, 864,
            1200 },
        { "111 mm wide: fallback", 111 * pointsPerMM, 150 * pointsPerMM, PrinterProfile::munbyn, {}, 800, 1200 },
        { "104 mm wide on a Phomemo", 104 * pointsPerMM, 50 * pointsPerMM, PrinterProfile::phomemo241, {}, 816, 400 },
        { "105 mm wide on a Phomemo", 105 * pointsPerMM, 50 * pointsPerMM, PrinterProfile::phomemo520, {}, 800, 1200 },
        { "forced 0.05 mm label", 288, 432, PrinterProfile::munbyn, LabelSize { 0.05, 10 }, 1, 80 },
        { "forced label wider than the head", 288, 432, PrinterProfile::munbyn, LabelSize { 120, 40 }, 864, 320 },
        { "forced label, halves away from zero", 288, 432, PrinterProfile::munbyn, LabelSize { 50.0625, 30.1875 }, 401,
            242 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Options opts = untrimmed();
        opts.profile = row.profile;
        opts.label = row.label;
        const MonoBitmap label
            = renderOne(makePDF({ pageWithBoxes(row.width, row.height, { { 10, 10, 20, 20 } }) }), opts);
        EXPECT_EQ(label.width, row.dotsW);
        EXPECT_EQ(label.height, row.dotsH);
        EXPECT_TRUE(isBlackOrWhite(label));
    }
}

// A label of a metre is drawn in bands of rows: a box across the cut comes out whole, without a seam.
TEST(RendererTest, AVeryLongLabelIsDrawnInBandsWithoutASeam)
{
    const double height = 1000 * pointsPerMM;
    const MonoBitmap label = renderOne(
        makePDF({ pageWithBoxes(100 * pointsPerMM, height, { { 50, height / 2 - 200, 100, 400 } }) }), untrimmed());
    ASSERT_EQ(label.height, 8000);
    ASSERT_GT(bandsOf(label.width, label.height).size(), 1u);
    const double dots = 8 / pointsPerMM;
    expectBox(inkOf(label), 50 * dots, 4000 - 200 * dots, 150 * dots - 1, 4000 + 200 * dots - 1);
    int blackRows = 0;
    for (int y = 0; y < label.height; ++y)
        blackRows += label.pixels[size_t(y) * label.width + int(100 * dots)] == 0x00;
    EXPECT_NEAR(blackRows, 400 * dots, 2); // each edge may gain a row
}

TEST(RendererTest, A4WithALabelInOneQuarterIsTrimmedToIt)
{
    // The shipping label fills the top-left quarter, inside white margins.
    const FixtureBox quarter { 20, a4H / 2 + 20, a4W / 2 - 40, a4H / 2 - 40 };
    const auto bytes = makePDF({ pageWithBoxes(a4W, a4H, { quarter }) });

    const MonoBitmap trimmed = renderOne(bytes, Options());
    ASSERT_EQ(trimmed.width, 800);
    ASSERT_EQ(trimmed.height, 1200);
    // Scaled to the label's width, centred along the feed; the trimming margin is under a point.
    const double s = 800 / (quarter.width + 1.6);
    const double top = (1200 - (quarter.height + 1.6) * s) / 2;
    expectBox(inkOf(trimmed), 0.8 * s, top + 0.8 * s, 799 - 0.8 * s, 1199 - top - 0.8 * s);

    // Untrimmed, the whole page is scaled down and the label stays in its quarter.
    const MonoBitmap whole = renderOne(bytes, untrimmed());
    const double scale = 800 / a4W;
    const double pageTop = (1200 - a4H * scale) / 2;
    expectBox(inkOf(whole), 20 * scale, pageTop + 20 * scale, (a4W / 2 - 20) * scale, pageTop + (a4H / 2 - 20) * scale);
}

TEST(RendererTest, LandscapePageTurnsAQuarterClockwise)
{
    // A 6x4 in page: 152.4 mm is wider than the head, so it goes onto the 100x150 label.
    const auto bytes = makePDF({ pageWithBoxes(432, 288, { { 10, 20, 40, 248 } }) });
    const MonoBitmap turned = renderOne(bytes, untrimmed());
    ASSERT_EQ(turned.width, 800);
    // Its left edge runs along the top, its top edge along the right.
    const double s = 1200.0 / 432;
    expectBox(inkOf(turned), 20 * s, 10 * s, 268 * s - 1, 50 * s - 1);

    Options upright = untrimmed();
    upright.autoRotate = false;
    // Scaled to the label's width and centred along the feed.
    const MonoBitmap unturned = renderOne(bytes, upright);
    const double scale = 800.0 / 432;
    const double top = (1200 - 288 * scale) / 2;
    expectBox(inkOf(unturned), 10 * scale, top + 20 * scale, 50 * scale - 1, top + 268 * scale - 1);
}

TEST(RendererTest, TurningFollowsTheShapesOfPageAndLabel)
{
    struct Row {
        const char* what;
        FixturePage page;
        std::optional<LabelSize> label;
        bool trim;
        bool turned;
    };
    const Row rows[] = {
        { "portrait page, portrait label", pageWithBoxes(288, 432, cornerMarks(0, 0, 288, 432)), {}, false, false },
        { "landscape page, portrait label", pageWithBoxes(432, 288, cornerMarks(0, 0, 432, 288)), {}, false, true },
        { "portrait page, landscape label", pageWithBoxes(288, 432, cornerMarks(0, 0, 288, 432)), LabelSize { 100, 50 },
            false, true },
        { "page square within a unit", pageWithBoxes(300.5, 300, cornerMarks(0, 0, 300.5, 300)), LabelSize { 100, 150 },
            false, false },
        { "page just over a unit from square", pageWithBoxes(301.5, 300, cornerMarks(0, 0, 301.5, 300)),
            LabelSize { 100, 150 }, false, true },
        { "square label", pageWithBoxes(432, 288, cornerMarks(0, 0, 432, 288)), LabelSize { 100, 100 }, false, false },
        // Pages wider than the head turn by their content: here landscape ink on a portrait A4 page.
        { "landscape content on A4", pageWithBoxes(a4W, a4H, cornerMarks(100, 100, 300, 200)), {}, true, true },
        { "content square within a unit on A4", pageWithBoxes(a4W, a4H, cornerMarks(100, 100, 200.4, 200)), {}, true,
            false },
        { "portrait content on A4", pageWithBoxes(a4W, a4H, cornerMarks(100, 100, 200, 300)), {}, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Options opts;
        opts.trim = row.trim;
        opts.label = row.label;
        EXPECT_EQ(isTurned(renderOne(makePDF({ row.page }), opts)), row.turned);
    }
}

TEST(RendererTest, PageRotationIsApplied)
{
    // A landscape sheet shown turned 90 degrees clockwise: its bottom-left corner comes to the top left.
    FixturePage page = pageWithBoxes(432, 288, { { 10, 10, 30, 50 } });
    page.rotate = 90;
    const MonoBitmap label = renderOne(makePDF({ page }), untrimmed());
    ASSERT_EQ(label.width, 813);
    ASSERT_EQ(label.height, 1219);
    const double s = 813.0 / 288;
    expectBox(inkOf(label), 10 * s, 10 * s, 60 * s - 1, 40 * s - 1);
}

TEST(RendererTest, OnlyTheCropBoxIsDrawn)
{
    FixturePage page = pageWithBoxes(400, 400, { { 0, 0, 400, 400, 0.0 } });
    page.boxes.push_back({ 100, 100, 50, 50, 1.0 });
    page.cropBox = { { 100, 100, 200, 200 } };
    const MonoBitmap label = renderOne(makePDF({ page }), untrimmed());
    ASSERT_EQ(label.width, 282);
    // The white square fills the crop box's bottom-left quarter, the rest is black.
    EXPECT_FALSE(blackAt(label, 0.25, 0.75));
    EXPECT_TRUE(blackAt(label, 0.25, 0.25));
    EXPECT_TRUE(blackAt(label, 0.75, 0.75));
}

TEST(RendererTest, BlankPageWithTrimStaysWholeAndWhite)
{
    const MonoBitmap label = renderOne(makePDF({ pageWithBoxes(288, 432, {}) }), Options());
    EXPECT_EQ(label.width, 813);
    EXPECT_EQ(label.height, 1219);
    EXPECT_TRUE(std::all_of(label.pixels.begin(), label.pixels.end(), [](auto v) { return v == 0xFF; }));
}

TEST(RendererTest, ImageIsDrawnOnePixelToOneDot)
{
    QImage image(800, 1200, QImage::Format_Grayscale8);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = random() % 2 ? 0xFF : 0x00;
    const MonoBitmap label = renderOne(test::encodeImage(image), untrimmed());
    ASSERT_EQ(label.width, 800);
    ASSERT_EQ(label.height, 1200);
    for (int y = 0; y < image.height(); ++y)
        ASSERT_TRUE(
            std::equal(label.pixels.begin() + y * 800, label.pixels.begin() + (y + 1) * 800, image.constScanLine(y)))
            << "row " << y;
}

// EXIF's TIFF structure with one orientation tag, in the byte order of Intel or Motorola.
std::vector<std::uint8_t> exifOrientation(int orientation, bool intel)
{
    const auto o = std::uint8_t(orientation);
    if (intel)
        return { 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, o, 0, 0, 0, 0, 0, 0, 0 };
    return { 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0, 0, 0, 0, 0 };
}

// A JPEG with an EXIF orientation tag: the bytes of an APP1 segment put after the start marker.
std::vector<std::uint8_t> withOrientation(std::vector<std::uint8_t> jpeg, int orientation)
{
    const std::vector<std::uint8_t> tiff = exifOrientation(orientation, false);
    std::vector<std::uint8_t> segment { 0xFF, 0xE1, 0, std::uint8_t(2 + 6 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0 };
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A PNG with an eXIf chunk after its header chunk (signature 8 bytes, header chunk 25).
std::vector<std::uint8_t> pngWithOrientation(std::vector<std::uint8_t> png, int orientation)
{
    const std::vector<std::uint8_t> tiff = exifOrientation(orientation, true);
    std::vector<std::uint8_t> chunk { 0, 0, 0, std::uint8_t(tiff.size()), 'e', 'X', 'I', 'f' };
    chunk.insert(chunk.end(), tiff.begin(), tiff.end());
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int shift : { 24, 16, 8, 0 })
        chunk.push_back(std::uint8_t(crc >> shift));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// A photo prints the way image viewers show it, turned or mirrored as its EXIF orientation says: a
// JPEG's in its APP1 segment, a PNG's in its eXIf chunk.
TEST(RendererTest, PhotosAreTurnedAsTheirOrientationSays)
{
    // 80 x 40 pixels, with a mark in the top-left corner as stored.
    QImage image(80, 40, QImage::Format_Grayscale8);
    image.fill(0xFF);
    for (int y = 0; y < 10; ++y)
        std::fill_n(image.scanLine(y), 20, 0x00);
    const std::vector<std::uint8_t> jpeg = test::encodeImage(image, "JPEG");
    const std::vector<std::uint8_t> png = test::encodeImage(image, "PNG");
    struct Row {
        int orientation;
        bool turned; // a quarter turn: 40 x 80 as shown
        bool right; // where the mark is shown
        bool bottom;
    };
    const Row rows[] = {
        { 1, false, false, false },
        { 2, false, true, false },
        { 3, false, true, true },
        { 4, false, false, true },
        { 5, true, false, false },
        { 6, true, true, false },
        { 7, true, true, true },
        { 8, true, false, true },
    };
    for (const Row& row : rows)
        for (const bool isPNG : { false, true }) {
            SCOPED_TRACE(row.orientation);
            SCOPED_TRACE(isPNG ? "PNG" : "JPEG");
            const MonoBitmap label = renderOne(
                isPNG ? pngWithOrientation(png, row.orientation) : withOrientation(jpeg, row.orientation), untrimmed());
            ASSERT_EQ(label.width, row.turned ? 40 : 80);
            ASSERT_EQ(label.height, row.turned ? 80 : 40);
            const double markW = (row.turned ? 10.0 : 20.0) / label.width;
            const double markH = (row.turned ? 20.0 : 10.0) / label.height;
            const double x = row.right ? 1 - markW / 2 : markW / 2;
            const double y = row.bottom ? 1 - markH / 2 : markH / 2;
            EXPECT_TRUE(blackAt(label, x, y));
            EXPECT_FALSE(blackAt(label, 1 - x, y));
            EXPECT_FALSE(blackAt(label, x, 1 - y));
        }
}

// One row of grey pixels drawn one to one.
MonoBitmap renderGreys(const std::vector<std::uint8_t>& greys, int threshold, bool dither)
{
    QImage image(int(greys.size()), 1, QImage::Format_Grayscale8);
    std::copy(greys.begin(), greys.end(), image.scanLine(0));
    Options opts = untrimmed();
    opts.threshold = threshold;
    opts.dither = dither;
    return renderOne(test::encodeImage(image), opts);
}

TEST(RendererTest, ThresholdDecidesEachDot)
{
    const std::vector<std::uint8_t> greys { 0, 1, 154, 155, 156, 254, 255 };
    EXPECT_EQ(renderGreys(greys, 155, false).pixels,
        (std::vector<std::uint8_t> { 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(
        renderGreys(greys, 0, false).pixels, (std::vector<std::uint8_t> { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }));
    // With dithering the threshold plays no part.
    EXPECT_EQ(renderGreys(greys, 0, true).pixels, renderGreys(greys, 255, true).pixels);
}

TEST(RendererTest, ContentBoundsFindTheInkWithAMargin)
{
    // 400 points square: four trial pixels per point, so the box's edges fall on whole pixels.
    const std::vector<std::uint8_t> boxed = makePDF({ pageWithBoxes(400, 400, { { 100, 50, 100, 200 } }) });
    const Pages pages = loadPages(boxed);
    const PageRect bounds = contentBounds(*pages[0]);
    EXPECT_DOUBLE_EQ(bounds.x, 100 - 0.375);
    EXPECT_DOUBLE_EQ(bounds.y, 50 - 0.375);
    EXPECT_DOUBLE_EQ(bounds.width, 100.75);
    EXPECT_DOUBLE_EQ(bounds.height, 200.75);

    // At the page's edge the margin is cut off.
    const std::vector<std::uint8_t> edgePDF = makePDF({ pageWithBoxes(400, 400, { { 0, 0, 10, 400 } }) });
    const Pages edge = loadPages(edgePDF);
    EXPECT_EQ(contentBounds(*edge[0]), (PageRect { 0, 0, 10.375, 400 }));

    const std::vector<std::uint8_t> blankPDF = makePDF({ pageWithBoxes(300, 500, {}) });
    const Pages blank = loadPages(blankPDF);
    EXPECT_EQ(contentBounds(*blank[0]), (PageRect { 0, 0, 300, 500 }));
}

TEST(RendererTest, ContentBoundsCountInkBetweenTheFirstAndLastRows)
{
    // Boxes at the top and bottom set the rows; smaller ones between them reach further left and
    // right, in rows that are neither the first nor the last.
    const std::vector<std::uint8_t> boxes = makePDF({ pageWithBoxes(
        400, 400, { { 150, 300, 100, 50 }, { 150, 50, 100, 50 }, { 20, 180, 10, 10 }, { 370, 220, 10, 10 } }) });
    const Pages pages = loadPages(boxes);
    EXPECT_EQ(contentBounds(*pages[0]), (PageRect { 20 - 0.375, 50 - 0.375, 360.75, 300.75 }));
}

TEST(RendererTest, ContentBoundsAreTheSameFromTheFrameAsFromTheWholePage)
{
    // 600 x 800 points, two trial pixels a point: the frame is the outer 100 points of each side
    // and 133 of the top and bottom.
    struct Row {
        const char* what;
        std::vector<FixtureBox> boxes;
        PageRect inked;
    };
    const Row rows[] = {
        { "ink near every edge", { { 10, 10, 580, 20 }, { 10, 770, 580, 20 } }, { 10, 10, 580, 780 } },
        { "ink only in the middle", { { 250, 350, 100, 100 } }, { 250, 350, 100, 100 } },
        { "ink at the top and bottom only in the middle columns, wider inside",
            { { 250, 770, 100, 20 }, { 250, 10, 100, 20 }, { 150, 400, 300, 10 } }, { 150, 10, 300, 780 } },
        { "ink near three edges, none near the bottom", { { 10, 770, 580, 20 }, { 10, 500, 20, 100 } },
            { 10, 500, 580, 290 } },
        { "ink just inside the frame's inner edges", { { 99, 666.5, 2, 1 }, { 499, 132.5, 2, 1 } },
            { 99, 132.5, 402, 535 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> pdf = makePDF({ pageWithBoxes(600, 800, row.boxes) });
        const Pages pages = loadPages(pdf);
        const PageRect expected = row.inked.grownBy(0.75).intersected({ 0, 0, 600, 800 });
        for (const bool frameFirst : { true, false }) {
            CanvasMemory memory;
            memory.inkReachedTheFrame = frameFirst;
            EXPECT_EQ(contentBounds(*pages[0], memory), expected) << (frameFirst ? "frame first" : "whole page");
        }
    }
}

// A row of RGB24 pixels, as cairo leaves them (the top byte is not defined), with a few set.
std::vector<std::uint32_t> trialRow(int width, std::vector<std::pair<int, std::uint32_t>> set, std::uint32_t fill)
{
    std::vector<std::uint32_t> row(size_t(width), fill);
    for (const auto& [x, pixel] : set)
        row[size_t(x)] = pixel;
    return row;
}

TEST(RendererTest, InkColumnsOfARowFindTheFirstAndLastInk)
{
    constexpr std::uint32_t white = 0xFFFFFFFF;
    constexpr std::uint32_t ink = 0x00EAEAEA; // grey 234
    std::vector<std::pair<int, std::uint32_t>> nearWhite;
    for (int x = 0; x < 40; ++x) {
        const std::uint32_t grey = 235 + std::uint32_t(x % 21);
        nearWhite.push_back({ x, grey * 0x010101u });
    }
    nearWhite.push_back({ 7, 0xFFFFFFFE });
    nearWhite.push_back({ 8, 0x00E6F0FF }); // pale blue, grey 239
    std::vector<std::pair<int, std::uint32_t>> inkAmongNearWhite = nearWhite;
    inkAmongNearWhite.push_back({ 21, ink });

    struct Row {
        const char* what;
        std::vector<std::uint32_t> pixels;
        std::optional<InkColumns> columns;
    };
    const Row rows[] = {
        { "no pixels", {}, std::nullopt },
        { "all white", trialRow(37, {}, white), std::nullopt },
        { "white with the top byte clear", trialRow(64, {}, 0x00FFFFFF), std::nullopt },
        { "only greys 235 to 255", trialRow(40, nearWhite, white), std::nullopt },
        { "ink at the first pixel", trialRow(33, { { 0, 0 } }, white), InkColumns { 0, 0 } },
        { "ink at the last pixel", trialRow(33, { { 32, ink } }, white), InkColumns { 32, 32 } },
        { "ink at both ends", trialRow(48, { { 0, ink }, { 47, 0xFF000000 } }, white), InkColumns { 0, 47 } },
        { "ink inside a block of near-white", trialRow(40, inkAmongNearWhite, white), InkColumns { 21, 21 } },
        { "one pixel", trialRow(1, { { 0, ink } }, white), InkColumns { 0, 0 } },
        { "after the last whole block", trialRow(17, { { 16, ink } }, 0x00FFFFFF), InkColumns { 16, 16 } },
        { "shorter than a block", trialRow(15, { { 3, ink }, { 11, ink } }, white), InkColumns { 3, 11 } },
        { "in different blocks", trialRow(100, { { 19, ink }, { 35, ink }, { 80, ink } }, white),
            InkColumns { 19, 80 } },
        { "yellow", trialRow(50, { { 30, 0x00FFFF00 } }, white), InkColumns { 30, 30 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(InkColumns::of(row.pixels), row.columns);
    }
}

// An image of the given size, white with a black square in its middle.
QImage pictureWithSquare(int width, int height, QImage::Format format)
{
    QImage picture(width, height, format);
    picture.fill(Qt::white);
    const int side = std::min(width, height) / 4;
    QImage square(side, side, format);
    square.fill(Qt::black);
    const int pixelBytes = picture.depth() / 8;
    for (int y = 0; y < side; ++y)
        std::copy_n(square.constScanLine(y), side * pixelBytes,
            picture.scanLine((height - side) / 2 + y) + (width - side) / 2 * pixelBytes);
    return picture;
}

// A page or image of the given size, white with a black square in its middle.
std::vector<std::uint8_t> squareInTheMiddle(double width, double height, bool image)
{
    const double side = std::min(width, height) / 4;
    if (!image)
        return makePDF({ pageWithBoxes(width, height, { { (width - side) / 2, (height - side) / 2, side, side } }) });
    return test::encodeImage(pictureWithSquare(int(width), int(height), QImage::Format_Grayscale8));
}

// The square, with the thin trimming margin, spans the label's shorter side and sits in its middle.
void expectSquareFillingTheLabel(const MonoBitmap& label)
{
    const DotBox ink = inkOf(label);
    const double inkW = ink.right - ink.left + 1;
    const double inkH = ink.bottom - ink.top + 1;
    const int shorter = std::min(label.width, label.height);
    EXPECT_GE(std::min(inkW, inkH), 0.98 * shorter);
    EXPECT_NEAR(inkW, inkH, 0.01 * shorter);
    EXPECT_NEAR(ink.left, label.width - 1 - ink.right, 0.01 * label.width);
    EXPECT_NEAR(ink.top, label.height - 1 - ink.bottom, 0.01 * label.height);
}

TEST(RendererTest, CropAndFitMakesASquareInTheMiddleFillTheLabel)
{
    struct Row {
        double width; // points for a PDF, pixels for an image
        double height;
        bool image;
    };
    // Whole-point sizes whose longer side times 1600 / that side comes out just above 1600.
    const Row rows[] = {
        { 420, 595, false },
        { 595, 420, false },
        { 842, 1190, false },
        { 1190, 842, false },
        { 530, 300, false },
        { 300, 530, false },
        { a4W, a4H, false },
        { 420, 595, true },
        { 595, 420, true },
        { 842, 1190, true },
        { 1190, 842, true },
        { 530, 300, true },
        { 300, 530, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << (row.image ? " image" : " PDF"));
        expectSquareFillingTheLabel(renderOne(squareInTheMiddle(row.width, row.height, row.image), Options()));
    }
}

TEST(RendererTest, BigScansAndPhotosAreRead)
{
    struct Row {
        const char* what;
        int width;
        int height;
        const char* format;
    };
    // Colour, so that Qt decodes them at four bytes a pixel.
    const Row rows[] = {
        { "600-dpi A4 scan, 35 megapixels", 4960, 7016, "PNG" },
        { "48-megapixel photo", 8000, 6000, "JPEG" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes
            = test::encodeImage(pictureWithSquare(row.width, row.height, QImage::Format_RGB32), row.format);
        const MonoBitmap label = renderOne(bytes, Options());
        EXPECT_EQ(label.width, 800);
        EXPECT_EQ(label.height, 1200);
        expectSquareFillingTheLabel(label);
    }
}

// A JPEG that says, in its EXIF orientation, how it is turned upright: 6 a quarter clockwise, 8 a
// quarter anticlockwise, 1 not at all.
std::vector<std::uint8_t> withOrientation(std::vector<std::uint8_t> jpeg, std::uint8_t orientation)
{
    const std::uint8_t app1[] = { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8, 0, 1,
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0 };
    jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
    return jpeg;
}

// How often the dots change colour along the label's middle row or middle column, whichever is more.
int mostChangesAcrossTheMiddle(const MonoBitmap& label)
{
    const auto at = [&](int x, int y) { return label.pixels[size_t(y) * label.width + x]; };
    int alongRow = 0, alongColumn = 0;
    for (int x = 1; x < label.width; ++x)
        alongRow += at(x, label.height / 2) != at(x - 1, label.height / 2);
    for (int y = 1; y < label.height; ++y)
        alongColumn += at(label.width / 2, y) != at(label.width / 2, y - 1);
    return std::max(alongRow, alongColumn);
}

TEST(RendererTest, PhotosAreDrawnUprightAndAtLeastAsSharpAsTheLabel)
{
    // A 3000 x 2000 photo as the camera stores it, with a 120-pixel patch near its top-left corner:
    // a black frame 8 pixels wide round stripes 2 pixels wide, which decoded at the trial's size
    // would blur to grey.
    QImage stored(3000, 2000, QImage::Format_RGB32);
    stored.fill(Qt::white);
    for (int y = 200; y < 320; ++y)
        for (int x = 200; x < 320; ++x) {
            const bool frame = x < 208 || x >= 312 || y < 208 || y >= 312;
            if (frame || (x - 208) % 4 < 2)
                stored.setPixel(x, y, qRgb(0, 0, 0));
        }
    struct Row {
        std::uint8_t orientation;
        QSize upright;
        QRect patch; // where the patch is once upright
    };
    const Row rows[] = {
        { 1, { 3000, 2000 }, { 200, 200, 120, 120 } },
        { 6, { 2000, 3000 }, { 1680, 200, 120, 120 } },
        { 8, { 2000, 3000 }, { 200, 2680, 120, 120 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "orientation " << int(row.orientation));
        const std::vector<std::uint8_t> jpeg = withOrientation(test::encodeImage(stored, "JPEG"), row.orientation);
        const Pages pages = loadPages(jpeg);
        EXPECT_EQ(pages[0]->size().width, row.upright.width());
        EXPECT_EQ(pages[0]->size().height, row.upright.height());

        // The whole photo, fitted and not turned: the patch where the upright photo has it, square.
        Options whole = untrimmed();
        whole.autoRotate = false;
        const MonoBitmap label = renderOne(jpeg, whole);
        const double s = std::min(800.0 / row.upright.width(), 1200.0 / row.upright.height());
        const double left = (800 - row.upright.width() * s) / 2 + row.patch.x() * s;
        const double top = (1200 - row.upright.height() * s) / 2 + row.patch.y() * s;
        expectBox(inkOf(label), left, top, left + 120 * s - 1, top + 120 * s - 1);

        // Trimmed to the patch, which then fills the label: its 26 stripes show.
        EXPECT_GE(mostChangesAcrossTheMiddle(renderOne(jpeg, Options())), 52);
    }
}

TEST(RendererTest, InkIsGrey234OrDarker)
{
    struct Row {
        QRgb colour;
        bool ink;
    };
    // Colours count by their grey: yellow is 226, light yellow 249, pale blue 239.
    const Row rows[] = { { qRgb(0, 0, 0), true }, { qRgb(234, 234, 234), true }, { qRgb(235, 235, 235), false },
        { qRgb(240, 240, 240), false }, { qRgb(255, 255, 0), true }, { qRgb(255, 0, 0), true },
        { qRgb(255, 255, 200), false }, { qRgb(230, 240, 255), false }, { qRgb(255, 255, 254), false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.colour);
        // 1600 pixels wide, so the trial rendering draws it one to one; a patch near each side of the
        // same rows, so that both ends of a row count.
        QImage image(1600, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 30; y < 50; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill_n(line + 10, 30, row.colour);
            std::fill_n(line + 1500, 10, row.colour);
        }
        const std::vector<std::uint8_t> bytes = test::encodeImage(image);
        const Pages pages = loadPages(bytes);
        const PageRect bounds = contentBounds(*pages[0]);
        // Rows 30 to 49 from the top are 50 to 69 from the bottom.
        if (row.ink)
            EXPECT_EQ(bounds, (PageRect { 10 - 1.5, 50 - 1.5, 1503, 23 }));
        else
            EXPECT_EQ(bounds, (PageRect { 0, 0, 1600, 100 }));
    }
}

TEST(RendererTest, DitheredGradientFollowsTheGrey)
{
    // A photo-like ramp from black at the left to white at the right.
    QImage image(512, 256, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = std::uint8_t(x / 2);
    Options opts = untrimmed();
    opts.dither = true;
    const MonoBitmap label = renderOne(test::encodeImage(image), opts);
    ASSERT_EQ(label.width, 512);
    for (int column = 0; column < 512; column += 64) {
        int white = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = column; x < column + 64; ++x)
                white += label.pixels[size_t(y) * 512 + x] == 0xFF;
        const double expected = (column / 2 + 16) / 255.0;
        EXPECT_NEAR(white / (64.0 * 256), expected, 0.02) << "columns from " << column;
    }
}

// The print window renders several documents at once, each on a thread of its own; poppler and cairo share
// fonts and caches between them.
TEST(RendererTest, DocumentsRenderedSideBySideComeOutAsEachAlone)
{
    FixturePage turnedPage = pageWithBoxes(432, 288, cornerMarks(30, 20, 300, 200));
    turnedPage.rotate = 270;
    std::vector<FixtureBox> greys;
    for (int step = 0; step < 20; ++step)
        greys.push_back({ 30.0 + step * 12.3, 40, 12.3, 700, step / 20.0 });
    const std::vector<FixturePage> pages {
        pageWithBoxes(288, 432, { { 10.3, 20.7, 100.1, 50.9 }, { 150, 300, 0.4, 120, 0.2 } }),
        pageWithBoxes(a4W, a4H, greys),
        turnedPage,
        pageWithBoxes(a4W, a4H, {}),
    };
    // Wider than the head, so it is scaled down onto the fallback label.
    QImage image(1000, 1500, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = std::uint8_t((x * x + y * 7) % 256);
    // Text in embedded fonts: each document loads and releases its fonts while the others draw theirs.
    const std::vector<std::vector<std::uint8_t>> documents
        = { makePDF(pages), makePDF({ pages[1] }), test::encodeImage(image), test::textPdf(6), test::textPdf(6) };
    for (const bool dither : { false, true }) {
        SCOPED_TRACE(testing::Message() << "dither " << dither);
        Options opts;
        opts.dither = dither;
        std::vector<std::vector<MonoBitmap>> alone;
        for (const auto& bytes : documents)
            alone.push_back(renderDocument(bytes, opts));
        for (const MonoBitmap& label : alone[3])
            EXPECT_GT(std::count(label.pixels.begin(), label.pixels.end(), 0x00), 10000) << "the text is drawn";
        for (int round = 0; round < 3; ++round) {
            std::vector<std::vector<MonoBitmap>> together(documents.size());
            std::vector<std::thread> threads;
            for (size_t index = 0; index < documents.size(); ++index)
                threads.emplace_back([&, index] { together[index] = renderDocument(documents[index], opts); });
            for (std::thread& thread : threads)
                thread.join();
            for (size_t index = 0; index < documents.size(); ++index)
                EXPECT_TRUE(together[index] == alone[index]) << "document " << index << ", round " << round;
        }
    }
}

// The pages of one document share poppler's objects: drawn on several threads at once they take turns,
// and each comes out as when the pages are drawn one after another.
TEST(RendererTest, PagesOfOneDocumentDrawnOnSeveralThreadsComeOutAsInTurn)
{
    const std::vector<std::uint8_t> bytes = test::textPdf(6);
    const Pages pages = loadPages(bytes);
    ASSERT_EQ(pages.size(), 6u);
    const Options opts;
    std::vector<MonoBitmap> inTurn;
    for (const std::unique_ptr<PageSource>& page : pages)
        inTurn.push_back(renderPage(*page, opts));
    for (int round = 0; round < 2; ++round) {
        std::vector<MonoBitmap> together(pages.size());
        std::vector<std::thread> threads;
        for (size_t index = 0; index < pages.size(); ++index)
            threads.emplace_back([&, index] { together[index] = renderPage(*pages[index], opts); });
        for (std::thread& thread : threads)
            thread.join();
        for (size_t index = 0; index < pages.size(); ++index)
            EXPECT_TRUE(together[index] == inTurn[index]) << "page " << index << ", round " << round;
    }
}

TEST(RendererTest, RenderingHoldsNoCopyOfTheDocument)
{
    // Four labels, then 40 MB of comment that nobody reads, then the file's last lines again, which
    // point back at its cross-reference table: a copy of the file would show.
    std::vector<std::uint8_t> pdf = test::labelPdf(4);
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    const std::string ending(text.substr(text.rfind("startxref")));
    const std::string padding = "%" + std::string(40 << 20, 'x') + "\n" + ending;
    pdf.insert(pdf.end(), padding.begin(), padding.end());
    Options opts;
    opts.label = LabelSize { 30, 20 };
    std::optional<test::HeapPeak> peak;
    peak.emplace();
    EXPECT_EQ(renderDocument(pdf, opts).size(), 4u);
    const std::size_t held = peak->aboveStart();
    peak.reset();
    EXPECT_LT(held, pdf.size() / 2) << held;
}

// PDF draws a line of width zero as the thinnest line the device shows: one dot, not nothing.
TEST(RendererTest, ZeroWidthLinesAreOneDotWide)
{
    FixturePage page;
    page.strokes = "0 w 20 200.37 m 268 200.37 l S 100.61 40 m 100.61 160 l S\n";
    const MonoBitmap label = renderOne(makePDF({ page }), untrimmed());
    ASSERT_EQ(label.width, 813);
    const double dots = 8 * 25.4 / 72;
    auto black = [&](int x, int y) { return label.pixels[size_t(y) * label.width + x] == 0x00; };
    auto rowDrawn = [&](int y) {
        for (int x = int(30 * dots); x < int(258 * dots); ++x)
            if (!black(x, y))
                return false;
        return true;
    };
    auto columnDrawn = [&](int x) {
        for (int y = int((432 - 150) * dots); y < int((432 - 50) * dots); ++y)
            if (!black(x, y))
                return false;
        return true;
    };
    const int row = int((432 - 200.37) * dots);
    const int column = int(100.61 * dots);
    EXPECT_TRUE(rowDrawn(row - 1) || rowDrawn(row) || rowDrawn(row + 1));
    EXPECT_TRUE(columnDrawn(column - 1) || columnDrawn(column) || columnDrawn(column + 1));
    EXPECT_FALSE(rowDrawn(row - 2) || rowDrawn(row + 2));
    EXPECT_FALSE(columnDrawn(column - 2) || columnDrawn(column + 2));

    // Trimmed, the content reaches down to such a line, and the label shows it along its foot.
    page.boxes = { { 20, 360, 40, 40 } };
    page.strokes = "0 w 20 30 m 268 30 l S\n";
    const MonoBitmap trimmed = renderOne(makePDF({ page }), Options {});
    EXPECT_GT(inkOf(trimmed).bottom, trimmed.height * 9 / 10);
}

TEST(RendererTest, AnnotationsAndFormFieldsAreDrawnAsAPrintShowsThem)
{
    struct Row {
        const char* what;
        test::FixtureAnnotation annotation;
        bool drawn;
    };
    const Row rows[] = {
        { "a note marked for print", { { 20, 300, 60, 60 }, "Square", 4 }, true },
        { "a note shown on screen only", { { 120, 300, 60, 60 }, "Square", 0 }, false },
        { "a hidden note", { { 200, 300, 60, 60 }, "Square", 6 }, false },
        { "a form field", { { 20, 100, 60, 60 }, "Widget", 4 }, true },
        { "a form field shown on screen only", { { 120, 100, 60, 60 }, "Widget", 0 }, false },
        { "a note for print only, not on screen", { { 200, 100, 60, 60 }, "Square", 4 | 32 }, true },
        { "a hyperlink's box, even marked for print", { { 20, 200, 60, 60 }, "Link", 4 }, false },
    };
    FixturePage page;
    for (const Row& row : rows)
        page.annotations.push_back(row.annotation);
    const MonoBitmap label = renderOne(makePDF({ page }), untrimmed());
    ASSERT_EQ(label.width, 813);
    const double dots = 8 * 25.4 / 72;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FixtureBox& box = row.annotation.box;
        const int x = int((box.x + box.width / 2) * dots);
        const int y = int((page.height - box.y - box.height / 2) * dots);
        EXPECT_EQ(label.pixels[size_t(y) * label.width + x], row.drawn ? 0x00 : 0xFF);
    }
}

} // namespace
} // namespace dotwren
