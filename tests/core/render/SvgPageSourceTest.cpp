/*
 * Tests how SVG drawings become labels. isSvg must know a drawing by its root element, plain or
 * gzip-compressed. renderDocument must print it at its physical size and match what the
 * rsvg-convert tool draws. No image may be loaded from outside the file, and loadPages must refuse
 * damaged drawings with a UserError giving the reason. The helpers build SVG text and measure the
 * ink of a MonoBitmap, in which each dot is one byte and 0x00 is black.
 */
#include "core/render/SvgPageSource.h"
#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/render/GreyCanvas.h"
#include "core/render/Pages.h"
#include "core/render/Renderer.h"
#include "tests/support/Gzipped.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dotwren {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::gzipped;

Bytes textBytes(const std::string& text) { return { text.begin(), text.end() }; }

// Both namespaces are declared, so bodies may use xlink:href as well as plain href.
std::string svg(const std::string& root, const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" + body
        + "</svg>";
}

// A drawing must give exactly one label; with none, an empty bitmap comes back, so the test goes
// on and reports the failed checks.
MonoBitmap renderDrawing(const Bytes& bytes, const Options& opts)
{
    std::vector<MonoBitmap> labels = renderDocument(bytes, opts);
    EXPECT_EQ(labels.size(), 1u);
    return labels.empty() ? MonoBitmap {} : labels.front();
}

// Trimming is switched off, so the label keeps the size the drawing's own dimensions give, blank
// margins included.
Options atOwnSize()
{
    Options opts;
    opts.trim = false;
    return opts;
}

long blackDots(const MonoBitmap& label) { return std::count(label.pixels.begin(), label.pixels.end(), 0x00); }

bool rowHasInk(const MonoBitmap& label, int y)
{
    // Pixels are stored row after row with width bytes each; the index is computed as long so it
    // cannot overflow int.
    const auto row = label.pixels.begin() + long(y) * label.width;
    return std::find(row, row + label.width, 0x00) != row + label.width;
}

// Runs of rows with ink, parted by rows without: the lines of a text block.
int inkedRowRuns(const MonoBitmap& label)
{
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < label.height; ++y) {
        const bool ink = rowHasInk(label, y);
        // A run is counted only where an inked row follows a blank one or the first row.
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

struct InkExtent {
    int width = 0;
    int height = 0;
};

InkExtent inkExtent(const MonoBitmap& label)
{
    // Minimums start past the far edge and maximums at -1, so the first black dot sets all four; a
    // label with no ink gives a width of -width and a height of -height.
    int minX = label.width, maxX = -1, minY = label.height, maxY = -1;
    for (int y = 0; y < label.height; ++y)
        for (int x = 0; x < label.width; ++x)
            if (label.pixels[size_t(y) * label.width + x] == 0x00) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    return { maxX - minX + 1, maxY - minY + 1 };
}

// librsvg's own command-line tool draws the file at the label's size on white; its pixels are made
// black and white at the same threshold as a label's.
MonoBitmap rsvgConvert(const Bytes& bytes, int width, int height, int threshold)
{
    const std::string folder = test::makeTempDir("rsvg");
    writeFileBytes(folder + "/drawing.svg", bytes);
    const test::ProgramRun run = test::runProgram("rsvg-convert",
        { "-w", std::to_string(width), "-h", std::to_string(height), "-b", "white", "-o", folder + "/drawing.png",
            folder + "/drawing.svg" });
    EXPECT_EQ(run.status, 0) << run.err;
    // Converting to RGB32 makes each scanline 32-bit pixels, so a row can be read as uint32 values
    // and passed to greyOf.
    const QImage image = QImage(QString::fromStdString(folder + "/drawing.png")).convertToFormat(QImage::Format_RGB32);
    MonoBitmap label { image.width(), image.height(), {} };
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            label.pixels.push_back(greyOf(row[x]) > threshold ? 0xFF : 0x00);
    }
    return label;
}

std::string blackPngDataUrl()
{
    // An 8 by 8 all-black PNG goes inline as base64, so a drawing can carry an image without
    // naming any file.
    QImage image(8, 8, QImage::Format_Grayscale8);
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

// A drawing prints at its own size, as the same page would as a PDF: its width and height in their
// units at 96 pixels per inch, or its view box, and a page wider than the print head is fitted onto
// the label. A black rectangle fills the page, so the ink shows the drawn area.
TEST(SvgPageSourceTest, DrawingsPrintAtTheirPhysicalSize)
{
    struct Row {
        const char* what;
        std::string root;
        bool compressed;
        int labelWidth, labelHeight; // dots
        int inkWidth, inkHeight;
    };
    // The rows imply 8 dots per millimetre: 4 in is 101.6 mm, which gives 812.8 and rounds to 813.
    // At 96 per inch, 240 pixels is 2.5 in, or 508 dots. A view box of 384 by 576 is 4 by 6
    // inches. A4 is scaled to 800 dots wide, so its 297 mm become 297 × 800 / 210 ≈ 1131 inked
    // rows on a 1200-row label.
    const std::vector<Row> rows = {
        { "4 x 6 inches", "width=\"4in\" height=\"6in\"", false, 813, 1219, 813, 1219 },
        { "4 x 6 inches, compressed", "width=\"4in\" height=\"6in\"", true, 813, 1219, 813, 1219 },
        { "4 x 6 inches in points", "width=\"288pt\" height=\"432pt\"", false, 813, 1219, 813, 1219 },
        { "view box alone, 96 per inch", "viewBox=\"0 0 384 576\"", false, 813, 1219, 813, 1219 },
        { "100 x 150 mm", "width=\"100mm\" height=\"150mm\"", false, 800, 1200, 800, 1200 },
        { "pixels", "width=\"240\" height=\"480\"", false, 508, 1016, 508, 1016 },
        { "centimetres over a view box", "width=\"5cm\" height=\"3cm\" viewBox=\"0 0 10 6\"", false, 400, 240, 400,
            240 },
        { "A4 fitted onto 100 x 150 mm", "width=\"210mm\" height=\"297mm\"", false, 800, 1200, 800, 1131 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string text = svg(row.root, "<rect width=\"100%\" height=\"100%\"/>");
        const MonoBitmap label = renderDrawing(row.compressed ? gzipped(text) : textBytes(text), atOwnSize());
        EXPECT_EQ(label.width, row.labelWidth);
        EXPECT_EQ(label.height, row.labelHeight);
        const InkExtent ink = inkExtent(label);
        // One dot either way allows for rounding at the edges of the drawn area.
        EXPECT_NEAR(ink.width, row.inkWidth, 1);
        EXPECT_NEAR(ink.height, row.inkHeight, 1);
    }
}

// What a drawing holds prints as librsvg's own tool draws it at the label's size: text set line by
// line, arrowheads, masks, gradients, the font shorthand, images named without xlink, and none of
// the flowed text that SVG 1.1 does not have.
TEST(SvgPageSourceTest, DrawingsPrintAsRsvgConvertDrawsThem)
{
    // 100 by 50 mm gives an 800 by 400 dot label, and the view box makes one user unit one
    // millimetre, or 8 dots.
    const std::string root = "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"";
    struct Row {
        const char* what;
        std::string body;
        int lines; // runs of inked rows
    };
    const std::vector<Row> rows = {
        { "address block of positioned lines",
            "<text font-family=\"DejaVu Sans\" font-size=\"6\"><tspan x=\"5\" y=\"12\">Max Mustermann</tspan>"
            "<tspan x=\"5\" y=\"24\">Invalidenstraße 117</tspan><tspan x=\"5\" y=\"36\">10115 Berlin</tspan></text>",
            3 },
        { "arrowhead",
            "<defs><marker id=\"m\" markerWidth=\"6\" markerHeight=\"6\" refX=\"3\" refY=\"3\" orient=\"auto\">"
            "<path d=\"M0,0 L6,3 L0,6 z\"/></marker></defs>"
            "<line x1=\"10\" y1=\"25\" x2=\"80\" y2=\"25\" stroke=\"black\" stroke-width=\"1\" "
            "marker-end=\"url(#m)\"/>",
            1 },
        { "mask",
            "<mask id=\"k\"><circle cx=\"50\" cy=\"25\" r=\"15\" fill=\"white\"/></mask>"
            "<rect width=\"100\" height=\"50\" mask=\"url(#k)\"/>",
            1 },
        { "radial gradient",
            "<radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"black\"/><stop offset=\"1\" "
            "stop-color=\"white\"/></radialGradient><rect width=\"100\" height=\"50\" fill=\"url(#g)\"/>",
            1 },
        { "font shorthand", "<text x=\"5\" y=\"30\" style=\"font: bold 14px 'DejaVu Sans'\">Dotwren</text>", 1 },
        { "image without xlink",
            "<image href=\"" + blackPngDataUrl() + "\" x=\"20\" y=\"10\" width=\"30\" height=\"20\"/>", 1 },
        { "flowed text beside a line",
            "<flowRoot><flowRegion><rect width=\"80\" height=\"20\"/></flowRegion><flowPara>Flowed</flowPara>"
            "</flowRoot><rect x=\"10\" y=\"40\" width=\"80\" height=\"2\"/>",
            1 },
    };
    const Options opts = atOwnSize();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = textBytes(svg(root, row.body));
        const MonoBitmap label = renderDrawing(bytes, opts);
        ASSERT_EQ(label.width, 800);
        ASSERT_EQ(label.height, 400);
        // The reference is drawn at the label's exact size and threshold, so the two can be
        // compared dot for dot in count.
        const MonoBitmap reference = rsvgConvert(bytes, label.width, label.height, opts.threshold);
        ASSERT_EQ(reference.width, label.width);
        // More than 200 black dots shows the reference really drew something; the dot counts must
        // then agree within 3 percent.
        EXPECT_GT(blackDots(reference), 200);
        EXPECT_NEAR(double(blackDots(label)), double(blackDots(reference)), 0.03 * double(blackDots(reference)));
        EXPECT_EQ(inkedRowRuns(label), row.lines);
        EXPECT_EQ(inkedRowRuns(reference), row.lines);
    }
}

// A print job's drawing reads nothing of the machine it prints on: an image named by a path or a
// file URL stays out (a pipe does not hold the job), and only one inside the file prints.
TEST(SvgPageSourceTest, DrawingsLoadNoFileFromOutside)
{
    // A real PNG and a FIFO are made beside each other. Opening the FIFO to read waits for a
    // writer, so a loader that followed such a reference would stall the test.
    const std::string folder = test::makeTempDir("outside");
    QImage black(8, 8, QImage::Format_Grayscale8);
    black.fill(0);
    ASSERT_TRUE(black.save(QString::fromStdString(folder + "/black.png")));
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    struct Row {
        const char* what;
        std::string href;
        bool prints;
    };
    const std::vector<Row> rows = {
        { "absolute path", folder + "/black.png", false },
        { "file URL", "file://" + folder + "/black.png", false },
        { "relative path", "black.png", false },
        { "pipe", folder + "/pipe", false },
        { "pipe's URL", "file://" + folder + "/pipe", false },
        { "data URL", blackPngDataUrl(), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each reference is tried under both href and xlink:href.
        for (const char* attribute : { "href", "xlink:href" }) {
            SCOPED_TRACE(attribute);
            const std::string body = std::string("<image ") + attribute + "=\"" + row.href
                + "\" width=\"100\" height=\"100\" preserveAspectRatio=\"none\"/>";
            const MonoBitmap label = renderDrawing(textBytes(svg("width=\"100\" height=\"100\"", body)), atOwnSize());
            EXPECT_EQ(blackDots(label), row.prints ? long(label.pixels.size()) : 0);
        }
    }
}

TEST(SvgPageSourceTest, SvgIsKnownByItsRootElementPlainOrCompressed)
{
    const std::string drawing = svg("width=\"10\" height=\"10\"", "<rect width=\"5\" height=\"5\"/>");
    struct Row {
        const char* what;
        Bytes bytes;
        bool isSvg;
    };
    // A byte order mark, XML declaration, comment and document type may come before the root
    // element. Text that only mentions <svg>, and HTML, are not drawings; compressed input is
    // judged after decompression, and empty input is not a drawing.
    const std::vector<Row> rows = {
        { "plain", textBytes(drawing), true },
        { "byte order mark, declaration, comment and document type",
            textBytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
                      "1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                + drawing),
            true },
        { "compressed", gzipped(drawing), true },
        { "compressed text", gzipped("a note on <svg> drawings"), false },
        { "text that names the element", textBytes("a note on <svg> drawings"), false },
        { "HTML", textBytes("<html><body>no drawing</body></html>"), false },
        { "empty", {}, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(isSvg(row.bytes), row.isSvg);
    }
}

// A damaged drawing or one with no size is refused with its reason; compressed text is no drawing.
TEST(SvgPageSourceTest, UnreadableDrawingsAreRefusedWithTheReason)
{
    struct Row {
        const char* what;
        Bytes bytes;
        // Only the start of the reason is matched, since the damage report goes on with further
        // text.
        std::string details; // the start of the reason
    };
    const std::vector<Row> rows = {
        { "cut short", textBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect"),
            "The SVG drawing is damaged (" },
        { "no size and nothing drawn", textBytes(svg("", "")), "The SVG drawing has no size and draws nothing." },
        { "compressed text", gzipped("a note on <svg> drawings"), "It isn’t a PDF or an image." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            // loadPages must throw a UserError; any other exception escapes the catch and fails
            // the test.
            loadPages(row.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const UserError& error) {
            EXPECT_EQ(error.title, UserError::unreadable.title);
            // The details must be present before their prefix is checked; value_or prints an empty
            // string when they are missing.
            EXPECT_TRUE(error.details && error.details->starts_with(row.details)) << error.details.value_or("");
        }
    }
}

} // namespace
} // namespace dotwren
