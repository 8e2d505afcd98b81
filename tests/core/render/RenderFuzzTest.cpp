/*
 * Fuzzes renderDocument with mutants of a hand-made PDF, a PDF written by cairo, and images
 * encoded in three formats. A seeded Mutator gives a reproducible sequence of byte edits and
 * rendering options. fuzz checks each result: rendered labels must be well formed, and a refusal
 * must carry one of three loader titles. It stops at the first failing mutant and names its round.
 * Each test then requires more than 300 renders, so that drawing code, not only loading, is
 * reached.
 */
#include "core/base/UserError.h"
#include "core/render/Renderer.h"
#include "tests/support/PdfFixtures.h"

#include <QImage>
#include <QPainter>

#include <cairo-pdf.h>
#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace dotwren {
namespace {

// Mutated documents must render or fail with one of the loader's errors: never crash, hang or
// leave bytes other than black and white.

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    // The closure is the vector handed to cairo_pdf_surface_create_for_stream; cairo calls this
    // with each chunk of output, and every chunk is appended.
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A small PDF as drawing programs write them: compressed streams, an embedded font and an image.
std::vector<std::uint8_t> cairoPDF()
{
    std::vector<std::uint8_t> bytes;
    // A page of 100 by 70 points whose bytes go into the vector rather than a file.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, 100, 70);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    cairo_move_to(cr, 8, 24);
    cairo_show_text(cr, "Parcel 42");
    cairo_rectangle(cr, 8, 40, 60, 20);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    // A 16-pixel gradient from opaque black to a partly transparent colour, so the PDF carries an
    // image with transparency.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* imageContext = cairo_create(image);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 16, 16);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 0.5, 0, 0.3);
    cairo_set_source(imageContext, gradient);
    cairo_paint(imageContext);
    cairo_set_source_surface(cr, image, 76, 40);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(imageContext);
    cairo_surface_destroy(image);
    cairo_destroy(cr);
    // Destroying the surface finishes the PDF and flushes its last bytes into the vector, so the
    // bytes are returned only after this call.
    cairo_surface_destroy(surface);
    return bytes;
}

std::vector<std::uint8_t> handWrittenPDF()
{
    // The second page is rotated and cropped, so mutants also reach page rotation and crop box
    // handling.
    test::FixturePage turned = test::pageWithBoxes(90, 60, { { 5, 5, 30, 20 }, { 40, 10, 40, 40, 0.5 } });
    turned.rotate = 90;
    turned.cropBox = { { 2, 2, 88, 58 } };
    return test::makePDF({ test::pageWithBoxes(80, 50, { { 10, 10, 20, 20 } }), turned });
}

QImage gradientImage()
{
    // The gradient ends partly transparent, so formats that keep alpha get an alpha channel.
    QImage image(40, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 40, 30);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, QColor(255, 200, 0, 80));
    painter.fillRect(image.rect(), gradient);
    return image;
}

class Mutator {
public:
    // The same seed gives the same mutants and options, so a reported failing round can be
    // reproduced.
    explicit Mutator(unsigned seed)
        : m_random(seed)
    {
    }

    std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> bytes)
    {
        // One to eight edits; the loop stops once the bytes are empty, because at is taken modulo
        // the size.
        const int edits = 1 + int(m_random() % 8);
        for (int edit = 0; edit < edits && !bytes.empty(); ++edit) {
            const size_t at = m_random() % bytes.size();
            switch (m_random() % 6) {
            case 0: // a random byte
                bytes[at] = std::uint8_t(m_random());
                break;
            case 1: // a digit for a digit, so that numbers change and stay numbers
                if (std::isdigit(bytes[at]))
                    bytes[at] = std::uint8_t('0' + m_random() % 10);
                break;
            case 2: // cut off
                // Keeps the bytes before at; at 0 empties the document.
                bytes.resize(at);
                break;
            case 3: // a run taken out
                bytes.erase(bytes.begin() + ptrdiff_t(at),
                    bytes.begin() + ptrdiff_t(std::min(bytes.size(), at + 1 + m_random() % 64)));
                break;
            case 4: // a run repeated
                bytes.insert(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at),
                    bytes.begin() + ptrdiff_t(std::min(bytes.size(), at + 1 + m_random() % 64)));
                break;
            case 5: // random bytes put in
                // One to sixteen bytes, each put in at the same position, so they end up in the
                // reverse of the order drawn.
                for (unsigned count = 1 + m_random() % 16; count > 0; --count)
                    bytes.insert(bytes.begin() + ptrdiff_t(at), std::uint8_t(m_random()));
                break;
            }
        }
        return bytes;
    }

    Options options()
    {
        Options opts;
        opts.trim = m_random() % 2;
        opts.dither = m_random() % 2;
        // Any nonzero value turns autoRotate on, so it is on three times in four.
        opts.autoRotate = m_random() % 4;
        return opts;
    }

private:
    std::mt19937 m_random;
};

void expectSound(const std::vector<MonoBitmap>& labels)
{
    for (const MonoBitmap& label : labels) {
        ASSERT_GE(label.width, 1);
        // No label may be wider than 864 dots.
        ASSERT_LE(label.width, 864);
        ASSERT_GE(label.height, 1);
        // One byte per dot, row after row, with nothing missing or left over.
        ASSERT_EQ(label.pixels.size(), size_t(label.width) * size_t(label.height));
        ASSERT_TRUE(std::all_of(
            label.pixels.begin(), label.pixels.end(), [](std::uint8_t v) { return v == 0x00 || v == 0xFF; }));
    }
}

// What the mutants cost, so that a slow machine shows in the output and the test's limit can be judged.
void reportPace(int cases, std::chrono::steady_clock::duration spent)
{
    const double seconds = std::chrono::duration<double>(spent).count();
    // Avoids dividing by zero when no measurable time has passed.
    const double pace = seconds > 0 ? cases / seconds : 0;
    std::printf("%d cases in %.1f s: %.1f cases per second\n", cases, seconds, pace);
    // As a test property, the pace also appears in gtest's XML report.
    testing::Test::RecordProperty("cases_per_second", std::to_string(pace));
}

// How many of the mutants rendered.
int fuzz(const std::vector<std::uint8_t>& seed, int count, unsigned randomSeed)
{
    const auto start = std::chrono::steady_clock::now();
    // The only UserError titles a mutant may end with; any other title fails the test.
    const std::string allowed[]
        = { UserError::unreadable.title, UserError::emptyPDF.title, UserError::needsSetup.title };
    Mutator mutator(randomSeed);
    int rendered = 0;
    for (int round = 0; round < count; ++round) {
        // Every mutant starts from the unchanged seed, so edits do not pile up across rounds.
        const std::vector<std::uint8_t> bytes = mutator.mutate(seed);
        const Options opts = mutator.options();
        try {
            expectSound(renderDocument(bytes, opts));
            ++rendered;
        } catch (const UserError& error) {
            EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), error.title), std::end(allowed)) << error.title;
        }
        // Catches failed assertions inside expectSound, which return only from that function;
        // breaking leaves one failing mutant reported, not hundreds.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "mutant " << round;
            break;
        }
    }
    reportPace(count, std::chrono::steady_clock::now() - start);
    return rendered;
}

// Many mutants still open, so the renderer itself is exercised, not just the loader's errors.
TEST(RenderFuzzTest, MutatedHandWrittenPDFs) { EXPECT_GT(fuzz(handWrittenPDF(), 1500, 1), 300); }

// A different random seed from the hand-made PDF's, so that the two tests draw different sequences
// of edits.
TEST(RenderFuzzTest, MutatedCairoPDFs) { EXPECT_GT(fuzz(cairoPDF(), 1500, 2), 300); }

TEST(RenderFuzzTest, MutatedImages)
{
    // PNG checks every chunk's CRC, so nearly every PNG mutant is refused.
    int rendered = 0;
    for (const char* format : { "PNG", "JPEG", "BMP" }) {
        SCOPED_TRACE(format);
        // The same random seed for each format, but different bytes to mutate; the 300 threshold
        // applies to all 1200 mutants together.
        rendered += fuzz(test::encodeImage(gradientImage(), format), 400, 3);
    }
    EXPECT_GT(rendered, 300);
}

} // namespace
} // namespace dotwren
