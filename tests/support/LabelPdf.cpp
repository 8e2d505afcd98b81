/*
 * Writes test PDFs with cairo straight into memory. writePdf hands each page number, counted from
 * 1, to one of three drawing callbacks, and cairo streams the output through append into a byte
 * vector. The three public functions only choose the callback and the page size, so every page of
 * a document differs from the others by its number.
 */
#include "tests/support/LabelPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace dotwren::test {

namespace {

// 4 by 6 inches at 72 points per inch.
constexpr double pageWidth = 288;
constexpr double pageHeight = 432;
// A4 in points, used only by a4Pdf.
constexpr double a4Width = 595.276;
constexpr double a4Height = 841.89;

// Cairo's write callback: the closure is the vector writePdf passes, every chunk is appended and
// success is always reported.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void drawPage(cairo_t* cr, int number)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 6);
    // The frame is inset 12 points from each edge of the label.
    cairo_rectangle(cr, 12, 12, pageWidth - 24, pageHeight - 24);
    cairo_stroke(cr);
    // Page n gets n bars 30 points apart; page 3 has bars starting at y 40, 70 and 100.
    for (int bar = 0; bar < number; ++bar)
        cairo_rectangle(cr, 40, 40 + 30.0 * bar, pageWidth - 80, 16);
    // One fill paints every bar rectangle gathered in the path.
    cairo_fill(cr);
}

// Lines in three families, each embedded as a font subset; the page number makes every page differ.
void drawTextPage(cairo_t* cr, int number)
{
    const char* families[] = { "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" };
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int line = 0; line < 12; ++line) {
        // The family cycles with line % 3 and the weight with line % 2, so twelve lines use all
        // six combinations twice.
        cairo_select_font_face(cr, families[line % 3], CAIRO_FONT_SLANT_NORMAL,
            line % 2 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12 + line);
        cairo_move_to(cr, 16, 40 + 30.0 * line);
        cairo_show_text(cr, ("Page " + std::to_string(number) + " · line " + std::to_string(line)).c_str());
    }
}

// Forty lines of small text under a heading and a barcode, as a dense letter or invoice fills an A4 page.
void drawA4Page(cairo_t* cr, int number)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 56, 80);
    cairo_show_text(cr, ("Delivery note " + std::to_string(number)).c_str());
    for (int bar = 0; bar < 60; ++bar)
        cairo_rectangle(cr, 360 + bar * 3.0, 56, 1 + (bar * number) % 3, 40);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (int line = 0; line < 40; ++line) {
        cairo_move_to(cr, 56, 130 + 16.0 * line);
        cairo_show_text(cr,
            ("Item " + std::to_string(line + 1) + " of page " + std::to_string(number)
                + ": the goods listed here were packed, checked and handed to the carrier.")
                .c_str());
    }
}

// Width and height default to the 4x6-inch label size.
std::vector<std::uint8_t> writePdf(int pages, const std::optional<std::string>& title, void (*draw)(cairo_t*, int),
    double width = pageWidth, double height = pageHeight)
{
    std::vector<std::uint8_t> bytes;
    // Cairo writes through append while drawing and finishing, so bytes must outlive the surface;
    // here the surface is destroyed before bytes is returned.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &bytes, width, height);
    if (title)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title->c_str());
    cairo_t* cr = cairo_create(surface);
    // With pages of zero or less the loop draws nothing.
    for (int number = 1; number <= pages; ++number) {
        draw(cr, number);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing the surface writes the rest of the document through append, so bytes is complete
    // only after this call.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> labelPdf(int pages, const std::optional<std::string>& title)
{
    return writePdf(pages, title, drawPage);
}

std::vector<std::uint8_t> textPdf(int pages) { return writePdf(pages, std::nullopt, drawTextPage); }

std::vector<std::uint8_t> a4Pdf(int pages) { return writePdf(pages, std::nullopt, drawA4Page, a4Width, a4Height); }

} // namespace dotwren::test
