#include "core/render/TestLabel.h"
#include "core/render/MonoBitmap.h"
#include "core/render/Renderer.h"

#include <poppler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>

namespace dotwren {
namespace {

// A PDF read back with poppler, as a reader or the renderer would see it.
class ReadPdf {
public:
    explicit ReadPdf(const std::vector<std::uint8_t>& bytes)
    {
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        m_document = poppler_document_new_from_bytes(data, nullptr, nullptr);
        g_bytes_unref(data);
    }
    ~ReadPdf()
    {
        if (m_document)
            g_object_unref(m_document);
    }
    ReadPdf(const ReadPdf&) = delete;
    ReadPdf& operator=(const ReadPdf&) = delete;

    bool isOpen() const { return m_document != nullptr; }
    int pageCount() const { return poppler_document_get_n_pages(m_document); }

    std::pair<double, double> pageSize() const
    {
        std::pair<double, double> size;
        withPage([&](PopplerPage* page) { poppler_page_get_size(page, &size.first, &size.second); });
        return size;
    }

    // The page drawn at `scale` pixels per point onto white, and thresholded at the renderer's
    // default: 0x00 where there is ink.
    MonoBitmap render(double scale) const
    {
        MonoBitmap bitmap;
        withPage([&](PopplerPage* page) {
            double w = 0;
            double h = 0;
            poppler_page_get_size(page, &w, &h);
            bitmap.width = static_cast<int>(std::lround(w * scale));
            bitmap.height = static_cast<int>(std::lround(h * scale));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_scale(cr, scale, scale);
            poppler_page_render(page, cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < bitmap.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                for (int x = 0; x < bitmap.width; ++x)
                    bitmap.pixels.push_back((row[x] & 0xFF) <= 155 ? 0x00 : 0xFF);
            }
            cairo_surface_destroy(surface);
        });
        return bitmap;
    }

    std::string text() const
    {
        std::string text;
        withPage([&](PopplerPage* page) {
            char* chars = poppler_page_get_text(page);
            text = chars ? chars : "";
            g_free(chars);
        });
        return text;
    }

    // The embedded fonts by name, without the subset tag ("ABCDEF+").
    std::set<std::string> embeddedFonts() const
    {
        std::set<std::string> names;
        PopplerFontInfo* info = poppler_font_info_new(m_document);
        PopplerFontsIter* iter = nullptr;
        while (poppler_font_info_scan(info, 1, &iter)) {
            if (!iter)
                continue;
            do {
                std::string name = poppler_fonts_iter_get_name(iter);
                if (name.size() > 7 && name[6] == '+')
                    name = name.substr(7);
                names.insert(poppler_fonts_iter_is_embedded(iter) ? name : "not embedded: " + name);
            } while (poppler_fonts_iter_next(iter));
            poppler_fonts_iter_free(iter);
            iter = nullptr;
        }
        poppler_font_info_free(info);
        return names;
    }

private:
    template <typename Use> void withPage(Use use) const
    {
        PopplerPage* page = poppler_document_get_page(m_document, 0);
        ASSERT_NE(page, nullptr);
        use(page);
        g_object_unref(page);
    }

    PopplerDocument* m_document = nullptr;
};

// A rectangle of dots, both corners included.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
}

// Where a rendered label has ink, asked in dots from the top left.
class Ink {
public:
    explicit Ink(const MonoBitmap& bitmap)
        : m_bitmap(bitmap)
    {
    }

    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_bitmap.width && y < m_bitmap.height
            && m_bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(m_bitmap.width) + static_cast<size_t>(x)]
            == 0;
    }

    int count(const Box& box) const
    {
        int dots = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                dots += at(x, y) ? 1 : 0;
        return dots;
    }

    bool none(const Box& box) const { return count(box) == 0; }
    bool all(const Box& box) const { return count(box) == (box.right - box.left + 1) * (box.bottom - box.top + 1); }

    // The smallest box holding every ink dot inside `box`; an empty box when there is none.
    Box bounds(const Box& box) const
    {
        Box found { box.right + 1, box.bottom + 1, box.left - 1, box.top - 1 };
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                if (at(x, y))
                    found = { std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
                        std::max(found.bottom, y) };
        return found.right < found.left ? Box {} : found;
    }

    // Separate stretches of ink along one row between two columns.
    int runs(int y, int left, int right) const
    {
        int count = 0;
        for (int x = left; x <= right; ++x)
            if (at(x, y) && !at(x - 1, y))
                ++count;
        return count;
    }

private:
    const MonoBitmap& m_bitmap;
};

void expectNear(const Box& actual, const Box& expected, int tolerance)
{
    EXPECT_NEAR(actual.left, expected.left, tolerance) << actual;
    EXPECT_NEAR(actual.top, expected.top, tolerance) << actual;
    EXPECT_NEAR(actual.right, expected.right, tolerance) << actual;
    EXPECT_NEAR(actual.bottom, expected.bottom, tolerance) << actual;
}

// Dots of a label rendered at 8 per millimetre from a length in points.
int dots(double points) { return static_cast<int>(points / pointsPerMM * dotsPerMM); }

std::vector<std::string> standardFooter() { return testLabelFooter(Options()); }

TEST(TestLabelTest, PageBoxIsTheLabelInPointsWithFractionsKept)
{
    struct Row {
        LabelSize label;
        double w;
        double h;
    };
    const Row rows[] = {
        { { 100, 150 }, 283.4646, 425.1969 },
        { { 40, 30 }, 113.3858, 85.0394 },
        { { 62.5, 29 }, 177.1654, 82.2047 },
        { { 101.6, 152.4 }, 288, 432 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.label.w << "x" << row.label.h);
        const ReadPdf pdf(makeTestPDF(row.label, false, standardFooter()));
        ASSERT_TRUE(pdf.isOpen());
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_NEAR(pdf.pageSize().first, row.w, 1e-3);
        EXPECT_NEAR(pdf.pageSize().second, row.h, 1e-3);
    }
}

TEST(TestLabelTest, OnA4ThePageIsAnA4Sheet)
{
    for (const LabelSize& label : { LabelSize { 100, 150 }, LabelSize { 40, 30 } }) {
        const ReadPdf pdf(makeTestPDF(label, true, standardFooter()));
        ASSERT_TRUE(pdf.isOpen());
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_NEAR(pdf.pageSize().first, 595.28, 1e-3);
        EXPECT_NEAR(pdf.pageSize().second, 841.89, 1e-3);
    }
}

// The label lies a quarter turn counter-clockwise in the sheet's top left corner: its top (the
// arrow) points to the left edge, and its border's outer edge is 36 + 8.75 points from the left and top.
TEST(TestLabelTest, OnA4TheLabelIsTurnedIntoTheTopLeftCorner)
{
    const double w = 100 * 72 / 25.4;
    const double h = 150 * 72 / 25.4;
    const MonoBitmap sheet = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, true, standardFooter())).render(1);
    ASSERT_EQ(sheet.height, 842);
    const auto at = [&](double x, double yFromTop) { return Ink(sheet).at(int(x), int(yFromTop)); };
    const double borderLeft = 36 + 10;
    const double borderRight = 36 + h - 10;
    const double borderTop = 36 + 10;
    const double borderBottom = 36 + w - 10;
    for (double along = borderTop + 5; along < borderBottom - 5; along += 7) {
        EXPECT_TRUE(at(borderLeft, along)) << along;
        EXPECT_TRUE(at(borderRight, along)) << along;
        EXPECT_FALSE(at(borderLeft - 4, along)) << along;
        EXPECT_FALSE(at(borderRight + 4, along)) << along;
    }
    for (double across = borderLeft + 5; across < borderRight - 5; across += 7) {
        EXPECT_TRUE(at(across, borderTop)) << across;
        EXPECT_TRUE(at(across, borderBottom)) << across;
        EXPECT_FALSE(at(across, borderTop - 4)) << across;
        EXPECT_FALSE(at(across, borderBottom + 4)) << across;
    }
    // Inside the arrow, 30 points from the label's top edge, on the label's centre line.
    EXPECT_TRUE(at(36 + 30, 36 + w / 2));
    EXPECT_FALSE(at(36 + 30, 36 + w / 2 - 14));
    // Nothing of the label reaches the rest of the sheet.
    expectNear(Ink(sheet).bounds({ 0, 0, sheet.width - 1, sheet.height - 1 }),
        Box { 45, 45, int(36 + h - 9), int(36 + w - 9) }, 1);
}

// The test label as the printer gets it, through the renderer at 8 dots per millimetre, not cropped.
MonoBitmap renderedLabel(const LabelSize& label)
{
    Options opts;
    opts.label = label;
    opts.trim = false;
    const std::vector<MonoBitmap> labels = renderDocument(makeTestPDF(label, false, standardFooter()), opts);
    return labels.size() == 1 ? labels.front() : MonoBitmap {};
}

TEST(TestLabelTest, BorderStandsTenPointsIn)
{
    for (const LabelSize& label : { LabelSize { 100, 150 }, LabelSize { 40, 30 } }) {
        SCOPED_TRACE(testing::Message() << label.w << "x" << label.h);
        const MonoBitmap bitmap = renderedLabel(label);
        ASSERT_EQ(bitmap.width, int(label.w * 8));
        ASSERT_EQ(bitmap.height, int(label.h * 8));
        const Ink ink(bitmap);
        const int right = bitmap.width - 1;
        const int bottom = bitmap.height - 1;
        // The 2.5-point line runs from 8.75 to 11.25 points in from every edge.
        const int outer = dots(8.75) - 1;
        const int line = dots(10);
        const int inner = dots(11.25) + 1;
        EXPECT_TRUE(ink.all({ line, line, right - line, line }));
        EXPECT_TRUE(ink.all({ line, bottom - line, right - line, bottom - line }));
        EXPECT_TRUE(ink.all({ line, line, line, bottom - line }));
        EXPECT_TRUE(ink.all({ right - line, line, right - line, bottom - line }));
        EXPECT_TRUE(ink.none({ 0, 0, right, outer }));
        EXPECT_TRUE(ink.none({ 0, 0, outer, bottom }));
        // Everything else starts 20 points in, the arrow 18 points below the top.
        EXPECT_TRUE(ink.none({ inner, inner, dots(20) - 2, bottom - inner }));
        EXPECT_TRUE(ink.none({ inner, inner, right - inner, dots(18) - 2 }));
    }
    // The small label's model name runs off its right and bottom edges; the large one's margins are blank.
    const MonoBitmap large = renderedLabel(LabelSize { 100, 150 });
    const int outer = dots(8.75) - 1;
    EXPECT_TRUE(Ink(large).none({ 0, large.height - 1 - outer, large.width - 1, large.height - 1 }));
    EXPECT_TRUE(Ink(large).none({ large.width - 1 - outer, 0, large.width - 1, large.height - 1 }));
}

TEST(TestLabelTest, BarRowHoldsSixtyBarsAcrossTheLabel)
{
    const MonoBitmap bitmap = renderedLabel(LabelSize { 100, 150 });
    const Ink ink(bitmap);
    const double h = 150 * 72 / 25.4;
    // 70 points high, from 245.20 to 315.20; the first bar starts at 20 points, the last ends at 258.5.
    const Box row { dots(20), dots(h - 315.2), dots(258.5), dots(h - 245.2) };
    const int middle = (row.top + row.bottom) / 2;
    EXPECT_EQ(ink.runs(middle, dots(12), bitmap.width - dots(12)), 60);
    expectNear(ink.bounds({ dots(12), row.top - 10, bitmap.width - dots(12), row.bottom + 10 }), row, 1);
    // The first bar is the full height of the row.
    EXPECT_TRUE(ink.all({ row.left + 1, row.top + 1, row.left + 1, row.bottom - 1 }));
}

TEST(TestLabelTest, GreyPatchesRunFromWhiteToSolidBlack)
{
    const MonoBitmap bitmap = renderedLabel(LabelSize { 100, 150 });
    const Ink ink(bitmap);
    const double h = 150 * 72 / 25.4;
    const double pw = (100 * 72 / 25.4 - 90) / 8;
    const int top = dots(h - 233.2);
    const int bottom = dots(h - 201.2);
    // Inside each patch, clear of the outline's line.
    const auto patch = [&](int i) {
        return Box { dots(64 + i * pw) + 6, top + 6, dots(64 + (i + 1) * pw) - 6, bottom - 6 };
    };
    EXPECT_TRUE(ink.all(patch(7))) << patch(7);
    EXPECT_TRUE(ink.none(patch(0))) << patch(0);
    // Each patch between holds more ink than the one before.
    int before = 0;
    for (int i = 1; i < 7; ++i) {
        const int count = ink.count(patch(i));
        EXPECT_GT(count, before) << i;
        before = count;
    }
    // The outline around all eight.
    EXPECT_TRUE(ink.all({ dots(64) + 2, dots(h - 233.2), dots(64 + 8 * pw) - 2, dots(h - 233.2) }));
    EXPECT_TRUE(ink.all({ dots(64), top + 2, dots(64), bottom - 2 }));
}

TEST(TestLabelTest, BottomIsWrittenAtTheBottomEdge)
{
    const MonoBitmap bitmap = renderedLabel(LabelSize { 100, 150 });
    const double w = 100 * 72 / 25.4;
    const double h = 150 * 72 / 25.4;
    // Bold 8 points from w/2 - 18 on the baseline at 16: capitals about 5.7 points high, 34.7 wide.
    const Box area { dots(12), dots(h - 27), bitmap.width - dots(12), dots(h - 12) };
    const Box word = Ink(bitmap).bounds(area);
    EXPECT_NEAR(word.left, dots(w / 2 - 18), 5) << word;
    EXPECT_NEAR(word.right, dots(w / 2 - 18 + 34.7), 5) << word;
    EXPECT_NEAR(word.top, dots(h - 16 - 5.7), 3) << word;
    EXPECT_NEAR(word.bottom, dots(h - 16), 2) << word;
}

// On 40 x 30 mm only the border, the arrow, the title, the top of the model name and BOTTOM are on
// the label: between the arrow and the title, where the bars would start on a larger label, it is blank.
TEST(TestLabelTest, ASmallLabelShowsNoBarsOrPatches)
{
    const MonoBitmap bitmap = renderedLabel(LabelSize { 40, 30 });
    const Ink ink(bitmap);
    const double w = 40 * 72 / 25.4;
    const double h = 30 * 72 / 25.4;
    const int inner = dots(11.25) + 1;
    const int right = bitmap.width - 1 - inner;
    expectNear(ink.bounds({ inner, inner, right, dots(40) }),
        Box { dots(w / 2 - 12), dots(18), dots(w / 2 + 12), dots(34) }, 1);
    EXPECT_TRUE(ink.none({ inner, dots(35), right, dots(h - 21.04 - 12.5) }));
    // The title's first letter stands on its baseline at 21.04, 16.2 points high.
    const Box letter = ink.bounds({ inner, dots(35), dots(20 + 11), bitmap.height - 1 - inner });
    EXPECT_NEAR(letter.bottom, dots(h - 21.04), 2) << letter;
    EXPECT_NEAR(letter.top, dots(h - 21.04 - 16.2 * 0.72), 3) << letter;
    // Nothing right of the title and BOTTOM, down to the border.
    EXPECT_TRUE(ink.none({ dots(20 + 65) + 2, dots(35), right, bitmap.height - 1 - inner }));
    // BOTTOM's letters reach below the title's baseline.
    EXPECT_FALSE(ink.none({ dots(w / 2 - 18), dots(h - 21.04) + 3, dots(w / 2 + 16), dots(h - 16) }));
}

// On a label no wider than 44 points there are no bars; below 90 points the patch width is
// negative, and patch 7 turns into a black strip left of where the patches would start.
TEST(TestLabelTest, ANarrowLabelHasNoBars)
{
    const MonoBitmap bitmap = renderedLabel(LabelSize { 15, 150 });
    const Ink ink(bitmap);
    const double h = 150 * 72 / 25.4;
    const int inner = dots(11.25) + 1;
    EXPECT_TRUE(ink.none({ inner, dots(h - 315.2), bitmap.width - 1 - inner, dots(h - 245.2) }));
    const double pw = (15 * 72 / 25.4 - 90) / 8;
    EXPECT_TRUE(ink.all({ dots(64 + 8 * pw) + 1, dots(h - 233.2) + 4, dots(20) - 2, dots(h - 201.2) - 4 }));
}

TEST(TestLabelTest, TextIsSetInTheEmbeddedUrwHelveticas)
{
    const ReadPdf pdf(makeTestPDF(LabelSize { 100, 150 }, false));
    EXPECT_EQ(pdf.embeddedFonts(), (std::set<std::string> { "NimbusSans-Regular", "NimbusSans-Bold" }));
}

// Nimbus Sans has no ⌘: a footer line takes that one glyph from a font that has it, so it reads right.
TEST(TestLabelTest, ACharacterTheFontLacksComesFromAnotherFont)
{
    const std::vector<std::string> footer { standardFooter()[0],
        "Print from any app: ⌘P › MUNBYN ITPP130B (Bluetooth)" };
    const ReadPdf pdf(makeTestPDF(LabelSize { 100, 150 }, false, footer));
    const std::set<std::string> fonts = pdf.embeddedFonts();
    EXPECT_TRUE(fonts.contains("NimbusSans-Regular"));
    EXPECT_TRUE(fonts.contains("NimbusSans-Bold"));
    EXPECT_EQ(fonts.size(), 3u);
    for (const std::string& font : fonts)
        EXPECT_FALSE(font.starts_with("not embedded")) << font;
    EXPECT_NE(pdf.text().find("Print from any app: ⌘P › MUNBYN ITPP130B (Bluetooth)"), std::string::npos) << pdf.text();
}

TEST(TestLabelTest, TextsOfALargeLabelInReadingOrder)
{
    const ReadPdf pdf(makeTestPDF(LabelSize { 100, 150 }, false, standardFooter(), PrinterProfile::phomemo241));
    const std::string text = pdf.text();
    size_t at = 0;
    for (const char* expected : { "Dotwren", "Phomemo PM-241-BT", "dotwren 1.3.4 · 100x150 mm",
             "Text 14 pt: ÀÉÎÕÜ àéîõü 0123456789", "Text 10 pt: ÀÉÎÕÜ àéîõü 0123456789",
             "Text 8 pt: ÀÉÎÕÜ àéîõü 0123456789", "Text 6 pt: ÀÉÎÕÜ àéîõü 0123456789",
             "Darkness 8 · Speed 4 · Crop and Fit on", "Print from any app:", "BOTTOM" }) {
        const size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n" << text;
        at = found;
    }
}

TEST(TestLabelTest, SizeInTheVersionLineIsTakenToATenthOfAMillimetre)
{
    struct Row {
        LabelSize label;
        const char* line;
    };
    const Row rows[] = {
        { { 101.6, 152.4 }, "dotwren 1.3.4 · 101.60x152.40 mm" },
        { { 62.04, 99.96 }, "dotwren 1.3.4 · 62x100 mm" },
        { { 57.16, 199.94 }, "dotwren 1.3.4 · 57.20x199.90 mm" },
    };
    for (const Row& row : rows)
        EXPECT_NE(ReadPdf(makeTestPDF(row.label, false)).text().find(row.line), std::string::npos) << row.line;
}

TEST(TestLabelTest, FooterLinesThatReachTheSamplesAreLeftOut)
{
    // On 100 x 150 mm the samples end with the next baseline at 127.2: eight lines (the first at 116)
    // fit, a ninth would start at 128 and ends the footer before its first line.
    std::vector<std::string> lines;
    for (int i = 1; i <= 9; ++i)
        lines.push_back("Footer line " + std::to_string(i));
    const std::string nine = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, false, lines)).text();
    EXPECT_EQ(nine.find("Footer line"), std::string::npos) << nine;
    lines.pop_back();
    const std::string eight = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, false, lines)).text();
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(eight.find("Footer line " + std::to_string(i)), std::string::npos) << i;

    const std::string none = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, false)).text();
    EXPECT_EQ(none.find("Darkness"), std::string::npos);
    EXPECT_NE(none.find("BOTTOM"), std::string::npos);
}

TEST(TestLabelTest, ASmallLabelHasNoSamplesAndNoFooter)
{
    const std::string text = ReadPdf(makeTestPDF(LabelSize { 40, 30 }, false, standardFooter())).text();
    EXPECT_NE(text.find("Dotwren"), std::string::npos) << text;
    EXPECT_NE(text.find("BOTTOM"), std::string::npos) << text;
    EXPECT_EQ(text.find("Text "), std::string::npos) << text;
    EXPECT_EQ(text.find("Darkness"), std::string::npos) << text;
    EXPECT_EQ(text.find("Print from any app"), std::string::npos) << text;
}

TEST(TestLabelTest, FooterFromOptions)
{
    EXPECT_EQ(testLabelFooter(Options()),
        (std::vector<std::string> {
            "Darkness 8 · Speed 4 · Crop and Fit on", "Print from any app: Ctrl+P › MUNBYN ITPP130B (Bluetooth)" }));
    Options options;
    options.density = 15;
    options.speed = 2;
    options.trim = false;
    options.profile = PrinterProfile::phomemo520;
    EXPECT_EQ(testLabelFooter(options),
        (std::vector<std::string> {
            "Darkness 15 · Speed 2 · Crop and Fit off", "Print from any app: Ctrl+P › Phomemo D520-BT (Bluetooth)" }));
}

TEST(TestLabelTest, NoPdfForALabelNoPageCanHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const LabelSize& label : { LabelSize { nan, 150 }, LabelSize { 100, infinity }, LabelSize { 0, 150 },
             LabelSize { -100, 150 }, LabelSize { 100, 6000 } }) {
        EXPECT_TRUE(makeTestPDF(label, false).empty()) << label.w << "x" << label.h;
        EXPECT_TRUE(makeTestPDF(label, true).empty()) << label.w << "x" << label.h;
    }
    EXPECT_FALSE(makeTestPDF(LabelSize { 5, 5 }, false).empty());
    EXPECT_FALSE(makeTestPDF(LabelSize { 100, 5000 }, false).empty());
}

} // namespace
} // namespace dotwren
