#include "core/render/Renderer.h"
#include "tests/support/PdfFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace dotwren {
namespace {

using test::FixturePage;
using test::makePDF;

constexpr double a4W = 595.276;
constexpr double a4H = 841.89;
constexpr double pointsPerInch = 72;
constexpr double mmPerInch = 25.4;

MonoBitmap renderOne(const std::vector<std::uint8_t>& bytes, const Options& opts)
{
    std::vector<MonoBitmap> labels = renderDocument(bytes, opts);
    EXPECT_EQ(labels.size(), 1u);
    return labels.empty() ? MonoBitmap {} : labels.front();
}

Options onLabel(double widthMM, double heightMM)
{
    Options opts;
    opts.trim = false;
    opts.label = LabelSize { widthMM, heightMM };
    return opts;
}

bool black(const MonoBitmap& label, int x, int y) { return label.pixels[size_t(y) * label.width + x] == 0x00; }

long inkOf(const MonoBitmap& label) { return std::count(label.pixels.begin(), label.pixels.end(), 0x00); }

// The image's grey pixels, rows from the top, as a PDF image object.
std::vector<std::uint8_t> pixelsOf(const QImage& image)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        pixels.insert(pixels.end(), image.constScanLine(y), image.constScanLine(y) + image.width());
    return pixels;
}

// A page of the image's size at the given pixels per inch, the image filling it.
std::vector<std::uint8_t> pdfOfImage(const QImage& image, double pixelsPerInch)
{
    FixturePage page;
    page.width = image.width() * pointsPerInch / pixelsPerInch;
    page.height = image.height() * pointsPerInch / pixelsPerInch;
    page.image
        = test::FixtureImage { { 0, 0, page.width, page.height }, image.width(), image.height(), 0, pixelsOf(image) };
    return makePDF({ page });
}

// White, with black columns one pixel wide.
QImage columnsImage(int width, int height, const std::vector<int>& columns)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0xFF);
    for (int y = 0; y < height; ++y)
        for (int x : columns)
            image.scanLine(y)[x] = 0x00;
    return image;
}

// An image inside a PDF, drawn smaller than its pixels, keeps what the same pixels keep as an
// image file: a one-pixel line averages into a grey dot that prints, whichever dot it falls on.
TEST(ThinLinesAndImagesTest, ImagesDrawnSmallerThanTheirPixelsAreAveraged)
{
    struct Row {
        const char* what;
        double pixelsPerInch;
        int every; // a line every so many pixels
        int phase; // the first line's column
        bool everyLine; // each line leaves ink near its place
    };
    const Row rows[] = {
        { "2:1, even columns", 2 * 203.2, 4, 0, true },
        { "2:1, odd columns", 2 * 203.2, 4, 1, true },
        { "300 to 203 dpi, every phase", 300, 7, 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int width = 1200;
        const int height = 300;
        std::vector<int> columns;
        for (int x = row.phase; x < width; x += row.every)
            columns.push_back(x);
        const QImage image = columnsImage(width, height, columns);
        const double widthMM = width * mmPerInch / row.pixelsPerInch;
        const double heightMM = height * mmPerInch / row.pixelsPerInch;
        const MonoBitmap fromPdf = renderOne(pdfOfImage(image, row.pixelsPerInch), onLabel(widthMM, heightMM));
        const MonoBitmap fromPng = renderOne(test::encodeImage(image), onLabel(widthMM, heightMM));
        ASSERT_EQ(fromPdf.width, fromPng.width);
        ASSERT_EQ(fromPdf.height, fromPng.height);
        EXPECT_NEAR(double(inkOf(fromPdf)), double(inkOf(fromPng)), 0.1 * double(inkOf(fromPng)));
        if (!row.everyLine)
            continue;
        const double scale = double(fromPdf.width) / width;
        const int y = fromPdf.height / 2;
        for (int x : columns) {
            const int dot = int((x + 0.5) * scale);
            EXPECT_TRUE(std::any_of(&fromPdf.pixels[size_t(y) * fromPdf.width + std::max(dot - 1, 0)],
                &fromPdf.pixels[size_t(y) * fromPdf.width + std::min(dot + 2, fromPdf.width)],
                [](std::uint8_t v) { return v == 0x00; }))
                << "line at column " << x;
        }
    }
}

// The dots of one row where the ink starts and ends: black runs as [first, last] pairs.
std::vector<std::pair<int, int>> blackRuns(const MonoBitmap& label, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < label.width; ++x) {
        if (!black(label, x, y))
            continue;
        if (runs.empty() || runs.back().second != x - 1)
            runs.push_back({ x, x });
        else
            runs.back().second = x;
    }
    return runs;
}

// A barcode scanned or drawn as an image keeps every bar and gap with its edges in place: reduced
// from 300 dpi (bars of 3 pixels), and magnified by whole factors without grey edges.
TEST(ThinLinesAndImagesTest, BarcodeImagesKeepEveryBarInPlace)
{
    // Bars and gaps of one to four modules.
    std::mt19937 random(5);
    std::vector<std::pair<int, int>> bars; // in modules, [first, last]
    for (int at = 4; at < 190;) {
        const int bar = 1 + int(random() % 4);
        bars.push_back({ at, at + bar - 1 });
        at += bar + 1 + int(random() % 4);
    }
    struct Row {
        const char* what;
        int pixelsPerModule;
        double pixelsPerInch;
        double tolerance; // dots an edge may move
    };
    const Row rows[] = {
        { "3-pixel modules at 300 dpi", 3, 300, 1.0 },
        { "1-pixel modules, twice magnified", 1, 203.2 / 2, 0 },
        { "1-pixel modules, three times magnified", 1, 203.2 / 3, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int module = row.pixelsPerModule;
        std::vector<int> columns;
        for (const auto& [first, last] : bars)
            for (int x = first * module; x < (last + 1) * module; ++x)
                columns.push_back(x);
        const QImage image = columnsImage(200 * module, 40 * module, columns);
        const double dotsPerPixel = 203.2 / row.pixelsPerInch;
        const MonoBitmap label = renderOne(pdfOfImage(image, row.pixelsPerInch),
            onLabel(image.width() * mmPerInch / row.pixelsPerInch, image.height() * mmPerInch / row.pixelsPerInch));
        const std::vector<std::pair<int, int>> runs = blackRuns(label, label.height / 2);
        ASSERT_EQ(runs.size(), bars.size());
        for (size_t index = 0; index < bars.size(); ++index) {
            const double start = bars[index].first * module * dotsPerPixel;
            const double end = (bars[index].second + 1) * module * dotsPerPixel;
            EXPECT_NEAR(runs[index].first, start, row.tolerance + 0.5) << "bar " << index;
            EXPECT_NEAR(runs[index].second + 1, end, row.tolerance + 0.5) << "bar " << index;
        }
    }
}

// Rules and grids thinner than a dot, as on an A4 shipping label fitted onto a 4 x 6 in label,
// print at least one dot wide and unbroken.
TEST(ThinLinesAndImagesTest, RulesThinnerThanADotPrintUnbroken)
{
    struct Rule {
        double width; // points
        bool across;
        double at; // points from the bottom or the left
    };
    const Rule rules[] = {
        { 0.1, true, 700.3 },
        { 0.25, true, 650.6 },
        { 0.5, true, 600.45 },
        { 0.1, false, 100.3 },
        { 0.25, false, 150.6 },
        { 0.5, false, 200.45 },
    };
    FixturePage page;
    page.width = a4W;
    page.height = a4H;
    for (const Rule& rule : rules)
        page.strokes += std::to_string(rule.width) + " w "
            + (rule.across ? "50 " + std::to_string(rule.at) + " m 545 " + std::to_string(rule.at) + " l S\n"
                           : std::to_string(rule.at) + " 450 m " + std::to_string(rule.at) + " 800 l S\n");
    // A grid of 0.1 pt lines every 10.3 pt, 20 lines each way, at the foot of the page.
    for (int line = 0; line < 20; ++line) {
        const std::string at = std::to_string(250 + line * 10.3);
        const std::string along = std::to_string(100 + line * 10.3);
        page.strokes += "0.1 w " + at + " 100 m " + at + " 295.7 l S 250 " + along + " m 445.7 " + along + " l S\n";
    }
    const MonoBitmap label = renderOne(makePDF({ page }), onLabel(4 * mmPerInch, 6 * mmPerInch));
    const double scale = std::min(label.width / a4W, label.height / a4H);
    const double left = (label.width - a4W * scale) / 2;
    const double top = (label.height - a4H * scale) / 2;
    const auto dotX = [&](double x) { return int(left + x * scale); };
    const auto dotY = [&](double y) { return int(top + (a4H - y) * scale); };
    // Black within a dot of the place, all along.
    const auto unbroken = [&](const Rule& rule, double from, double to) {
        for (double along = from; along <= to; along += 1 / scale) {
            bool ink = false;
            for (int off = -1; off <= 1; ++off)
                ink = ink
                    || (rule.across ? black(label, dotX(along), dotY(rule.at) + off)
                                    : black(label, dotX(rule.at) + off, dotY(along)));
            if (!ink)
                return false;
        }
        return true;
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(std::to_string(rule.width) + (rule.across ? " pt across" : " pt down"));
        EXPECT_TRUE(rule.across ? unbroken(rule, 52, 543) : unbroken(rule, 452, 798));
    }
    // Forty lines of 195.7 pt, each at least a dot wide; crossings counted once.
    long gridInk = 0;
    for (int y = dotY(296); y <= dotY(99); ++y)
        for (int x = dotX(249); x <= dotX(447); ++x)
            gridInk += black(label, x, y);
    const double lineDots = 195.7 * scale;
    EXPECT_GE(gridInk, long(40 * lineDots - 400));
    EXPECT_LE(gridInk, long(40 * lineDots * 2));
}

// A black image one to three pixels thick and thousands long is a line: fitted onto its label, it
// prints at least one dot wide all along, as a stroke does.
TEST(ThinLinesAndImagesTest, LineImagesPrintAtLeastOneDotWide)
{
    struct Row {
        int width, height; // pixels
    };
    const Row rows[] = { { 3, 60000 }, { 1, 20000 }, { 20000, 1 }, { 20000, 3 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        QImage image(row.width, row.height, QImage::Format_Grayscale8);
        image.fill(0x00);
        for (const bool trim : { false, true }) {
            SCOPED_TRACE(trim ? "trimmed" : "untrimmed");
            Options opts;
            opts.trim = trim;
            const MonoBitmap label = renderOne(test::encodeImage(image), opts);
            // The line runs along the label's longer side, however it is turned.
            const bool down = label.height >= label.width;
            const int length = down ? label.height : label.width;
            int inked = 0;
            for (int along = 0; along < length; ++along) {
                bool ink = false;
                for (int across = 0; across < (down ? label.width : label.height); ++across)
                    ink = ink || (down ? black(label, across, along) : black(label, along, across));
                inked += ink;
            }
            EXPECT_GE(inked, length - 2);
            EXPECT_LE(inkOf(label), 4L * length);
        }
    }
}

// Whether the label holds the image's pixels, made black and white, one to one at some place near
// where centring puts them.
bool holdsPixelForPixel(const MonoBitmap& label, const QImage& image, int threshold)
{
    const int centreX = (label.width - image.width()) / 2;
    const int centreY = (label.height - image.height()) / 2;
    for (int offsetY = centreY - 1; offsetY <= centreY + 1; ++offsetY)
        for (int offsetX = centreX - 1; offsetX <= centreX + 1; ++offsetX) {
            bool same = offsetX >= 0 && offsetY >= 0;
            for (int y = 0; same && y < image.height(); ++y)
                for (int x = 0; same && x < image.width(); ++x)
                    same = black(label, offsetX + x, offsetY + y) == (image.constScanLine(y)[x] <= threshold);
            if (same)
                return true;
        }
    return false;
}

// An image trimmed and fitted at a hair over its own size is drawn pixel for pixel, at a whole-dot
// offset: one-pixel lines in grey keep their darkness, and a photo's pixels are not blurred.
TEST(ThinLinesAndImagesTest, ImagesMagnifiedByAHairKeepEveryPixel)
{
    struct Row {
        const char* what;
        int width, height; // pixels, onto 800 x 1200 dots
        bool noise; // else grey one-pixel grid lines every 7 pixels
    };
    const Row rows[] = {
        { "grid at 1.0", 800, 1200, false },
        { "grid at 1.013, offset half a dot", 789, 1184, false },
        { "grid at 1.05, offset half a dot", 761, 1141, false },
        { "noise at 1.013", 789, 1184, true },
        { "noise at 1.05", 761, 1141, true },
    };
    std::mt19937 random(11);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QImage image(row.width, row.height, QImage::Format_Grayscale8);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                image.scanLine(y)[x]
                    = row.noise ? std::uint8_t(random() % 256) : (x % 7 == 0 || y % 7 == 0 ? 100 : 0xFF);
        Options opts;
        opts.label = LabelSize { 100, 150 };
        const MonoBitmap label = renderOne(test::encodeImage(image), opts);
        ASSERT_EQ(label.width, 800);
        ASSERT_EQ(label.height, 1200);
        EXPECT_TRUE(holdsPixelForPixel(label, image, opts.threshold));
    }
}

} // namespace
} // namespace dotwren
