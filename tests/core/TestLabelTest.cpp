/*
 * Reads the test-label PDFs from makeTestPDF back through poppler and checks them as a reader
 * would: page size in points, the turned placement on an A4 sheet, embedded fonts, text order, the
 * size in the version line, which footer lines fit, and which sizes give no PDF at all. ReadPdf
 * owns one poppler document built from the bytes. Its queries look at the first page only, through
 * withPage, and ink rasterises that page with cairo to find where ink falls. Most tests pass the
 * footer that testLabelFooter builds from default Options.
 */
#include "TestLabel.h"

#include <poppler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace dotwren {
namespace {

// A PDF read back with poppler, as a reader or the renderer would see it.
class ReadPdf {
public:
    // The document is built from a GBytes wrapper, whose local reference is dropped afterwards. If
    // poppler cannot parse the bytes, m_document stays null and isOpen reports that.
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
    // Copying is deleted because two copies would unref the same document twice.
    ReadPdf(const ReadPdf&) = delete;
    ReadPdf& operator=(const ReadPdf&) = delete;

    bool isOpen() const { return m_document != nullptr; }
    int pageCount() const { return poppler_document_get_n_pages(m_document); }

    // Stays zero by zero if the page cannot be fetched, because withPage then returns without
    // calling back.
    std::pair<double, double> pageSize() const
    {
        std::pair<double, double> size;
        withPage([&](PopplerPage* page) { poppler_page_get_size(page, &size.first, &size.second); });
        return size;
    }

    // The page drawn at `scale` pixels per point onto white and thresholded as the printer would:
    // true where there is ink. Rows from the top.
    std::vector<std::vector<bool>> ink(double scale) const
    {
        std::vector<std::vector<bool>> rows;
        withPage([&](PopplerPage* page) {
            double w = 0;
            double h = 0;
            poppler_page_get_size(page, &w, &h);
            // Sizes are rounded up, so an A4 page at scale 1 (595.28 by 841.89 points) gives 596
            // by 842 pixels.
            const int width = static_cast<int>(std::ceil(w * scale));
            const int height = static_cast<int>(std::ceil(h * scale));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            cairo_t* cr = cairo_create(surface);
            // The white fill comes first, so anything the page leaves unpainted reads as no ink.
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_scale(cr, scale, scale);
            poppler_page_render(page, cr);
            cairo_destroy(cr);
            // Flushed so that pending drawing reaches the memory read below.
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < height; ++y) {
                // Rows are addressed by stride, which cairo may pad beyond width times four bytes.
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                std::vector<bool> line(static_cast<size_t>(width));
                for (int x = 0; x < width; ++x)
                    line[static_cast<size_t>(x)] = (row[x] & 0xFF) <= 155;
                rows.push_back(std::move(line));
            }
            cairo_surface_destroy(surface);
        });
        return rows;
    }

    std::string text() const
    {
        std::string text;
        withPage([&](PopplerPage* page) {
            char* chars = poppler_page_get_text(page);
            // A null result from poppler becomes an empty string, and the buffer is freed either
            // way.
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
        // Scans one page per call. A call that leaves the iterator null is skipped.
        while (poppler_font_info_scan(info, 1, &iter)) {
            if (!iter)
                continue;
            do {
                std::string name = poppler_fonts_iter_get_name(iter);
                // A subset tag is six characters and a plus sign, so "ABCDEF+NimbusSans-Bold"
                // becomes "NimbusSans-Bold". Shorter names, or names without the plus at that
                // place, stay whole.
                if (name.size() > 7 && name[6] == '+')
                    name = name.substr(7);
                // Non-embedded fonts are kept under a prefixed name, so a set comparison or a
                // prefix check catches them.
                names.insert(poppler_fonts_iter_is_embedded(iter) ? name : "not embedded: " + name);
            } while (poppler_fonts_iter_next(iter));
            poppler_fonts_iter_free(iter);
            iter = nullptr;
        }
        poppler_font_info_free(info);
        return names;
    }

private:
    // If the first page is missing, ASSERT_NE fails the test and returns from withPage before use
    // runs, so callers return their default values.
    template <typename Use> void withPage(Use use) const
    {
        PopplerPage* page = poppler_document_get_page(m_document, 0);
        ASSERT_NE(page, nullptr);
        use(page);
        g_object_unref(page);
    }

    PopplerDocument* m_document = nullptr;
};

// The two footer lines for default Options, as FooterFromOptions spells them out.
std::vector<std::string> standardFooter() { return testLabelFooter(Options()); }

TEST(TestLabelTest, PageBoxIsTheLabelInPointsWithFractionsKept)
{
    struct Row {
        LabelSize label;
        double w;
        double h;
    };
    // Millimetres times 72 over 25.4: 100 by 150 mm gives 283.4646 by 425.1969 points, and 101.6
    // by 152.4 mm gives exactly 288 by 432. Values are compared to a thousandth.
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
    // The label's width and height in points, about 283.46 and 425.20. Turned, its height runs
    // across the sheet and its width runs down it.
    const double w = 100 * 72 / 25.4;
    const double h = 150 * 72 / 25.4;
    const auto ink = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, true, standardFooter())).ink(1);
    // ink(1) gives one row per point, rounded up, so A4's 841.89 points give 842 rows.
    ASSERT_EQ(ink.size(), 842u);
    const auto at = [&](double x, double yFromTop) {
        return static_cast<bool>(ink[static_cast<size_t>(yFromTop)][static_cast<size_t>(x)]);
    };
    // Ten points in from the label's edges falls on the border stroke: left and top at 46, right
    // at 36 + 425.20 - 10 = 451.20, and bottom at 36 + 283.46 - 10 = 309.46.
    const double borderLeft = 36 + 10;
    const double borderRight = 36 + h - 10;
    const double borderTop = 36 + 10;
    const double borderBottom = 36 + w - 10;
    // Samples every 7 points along each side, staying 5 points clear of the corners. Each sample
    // expects ink on the stroke and none 4 points outside it.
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
    // 14 points off the centre line, at y of about 177.73 - 14 = 163.73, there must be no arrow
    // ink.
    EXPECT_FALSE(at(36 + 30, 36 + w / 2 - 14));
    // Nothing of the label reaches the rest of the sheet.
    for (size_t y = 0; y < ink.size(); ++y)
        for (size_t x = 0; x < ink[y].size(); ++x)
            if (x < 36 + 8 || y < 36 + 8 || x > 36 + h - 8 || y > 36 + w - 8) {
                // Anything left of or above 44, right of 36 + 425.20 - 8 or below 36 + 283.46 - 8
                // must be blank. ASSERT stops at the first stray pixel instead of reporting
                // thousands.
                ASSERT_FALSE(ink[y][x]) << x << "," << y;
            }
}

TEST(TestLabelTest, TextIsSetInTheEmbeddedUrwHelveticas)
{
    // With no footer lines, only regular and bold Nimbus Sans are expected. The equality also
    // rules out any non-embedded font, since it would carry the prefix.
    const ReadPdf pdf(makeTestPDF(LabelSize { 100, 150 }, false));
    EXPECT_EQ(pdf.embeddedFonts(), (std::set<std::string> { "NimbusSans-Regular", "NimbusSans-Bold" }));
}

// Nimbus Sans has no ⌘: the footer takes that one glyph from a font that has it, so it reads right.
TEST(TestLabelTest, ACharacterTheFontLacksComesFromAnotherFont)
{
    const ReadPdf pdf(makeTestPDF(LabelSize { 100, 150 }, false, standardFooter()));
    const std::set<std::string> fonts = pdf.embeddedFonts();
    EXPECT_TRUE(fonts.contains("NimbusSans-Regular"));
    EXPECT_TRUE(fonts.contains("NimbusSans-Bold"));
    // The third font is the one that supplies ⌘, and the loop below requires it to be embedded
    // too.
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
        // Each search starts where the previous text was found, so the test passes only if the
        // texts appear in this order.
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
    // Sizes are taken to a tenth of a millimetre and written with two decimals unless whole. So
    // 62.04 and 99.96 become 62 and 100, while 57.16 and 199.94 become 57.20 and 199.90.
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

    // Without footer lines there is no Darkness line, but BOTTOM is still drawn.
    const std::string none = ReadPdf(makeTestPDF(LabelSize { 100, 150 }, false)).text();
    EXPECT_EQ(none.find("Darkness"), std::string::npos);
    EXPECT_NE(none.find("BOTTOM"), std::string::npos);
}

TEST(TestLabelTest, ASmallLabelHasNoSamplesAndNoFooter)
{
    // At 40 by 30 mm only the name and BOTTOM are expected. The samples and the footer are left
    // out even though footer lines are given.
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
            "Darkness 8 · Speed 4 · Crop and Fit on", "Print from any app: ⌘P › MUNBYN ITPP130B (Bluetooth)" }));
    // Every option the footer shows is changed, so a line that ignored one of them would not
    // match.
    Options options;
    options.density = 15;
    options.speed = 2;
    options.trim = false;
    options.profile = PrinterProfile::phomemo520;
    EXPECT_EQ(testLabelFooter(options),
        (std::vector<std::string> {
            "Darkness 15 · Speed 2 · Crop and Fit off", "Print from any app: ⌘P › Phomemo D520-BT (Bluetooth)" }));
}

TEST(TestLabelTest, NoPdfForALabelNoPageCanHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Not-a-number, infinite, zero, negative and 6000 mm sizes must all give an empty result, both
    // as a label-sized page and on A4.
    for (const LabelSize& label : { LabelSize { nan, 150 }, LabelSize { 100, infinity }, LabelSize { 0, 150 },
             LabelSize { -100, 150 }, LabelSize { 100, 6000 } }) {
        EXPECT_TRUE(makeTestPDF(label, false).empty()) << label.w << "x" << label.h;
        EXPECT_TRUE(makeTestPDF(label, true).empty()) << label.w << "x" << label.h;
    }
    // As label-sized pages, 5 by 5 mm and a 5000 mm height still give a PDF, so the height limit
    // lies between 5000 and 6000 mm.
    EXPECT_FALSE(makeTestPDF(LabelSize { 5, 5 }, false).empty());
    EXPECT_FALSE(makeTestPDF(LabelSize { 100, 5000 }, false).empty());
}

} // namespace
} // namespace dotwren
