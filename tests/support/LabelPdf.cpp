#include "LabelPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <stdexcept>
#include <string>

namespace dotwren::test {

namespace {

constexpr double pageWidth = 288;
constexpr double pageHeight = 432;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<std::uint8_t>*>(closure)->insert(
        static_cast<std::vector<std::uint8_t>*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void drawPage(cairo_t* cairo, int number)
{
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_set_line_width(cairo, 3);
    cairo_rectangle(cairo, 12, 12, pageWidth - 24, pageHeight - 24);
    cairo_stroke(cairo);
    cairo_select_font_face(cairo, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cairo, 14);
    for (int line = 0; line < 6; ++line) {
        cairo_move_to(cairo, 28, 48 + line * 22);
        cairo_show_text(cairo, ("SHIP TO LINE " + std::to_string(line + 1)).c_str());
    }
    for (int bar = 0; bar < 40; ++bar)
        cairo_rectangle(cairo, 28 + bar * 5.5, 220, 1 + (bar * 7 + number) % 4, 90);
    cairo_fill(cairo);
    cairo_set_font_size(cairo, 60);
    cairo_move_to(cairo, 28, 400);
    cairo_show_text(cairo, std::to_string(number).c_str());
}

} // namespace

std::vector<std::uint8_t> labelPDF(int pages, const std::optional<std::string>& title)
{
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pageWidth, pageHeight);
    if (title)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title->c_str());
    cairo_t* cairo = cairo_create(surface);
    for (int number = 1; number <= pages; ++number) {
        drawPage(cairo, number);
        cairo_show_page(cairo);
    }
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo cannot write the PDF: ") + cairo_status_to_string(status));
    return bytes;
}

} // namespace dotwren::test
