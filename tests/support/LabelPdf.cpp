#include "tests/support/LabelPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace dotwren::test {

namespace {

constexpr double pageWidth = 288;
constexpr double pageHeight = 432;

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
    cairo_rectangle(cr, 12, 12, pageWidth - 24, pageHeight - 24);
    cairo_stroke(cr);
    for (int bar = 0; bar < number; ++bar)
        cairo_rectangle(cr, 40, 40 + 30.0 * bar, pageWidth - 80, 16);
    cairo_fill(cr);
}

} // namespace

std::vector<std::uint8_t> labelPdf(int pages, const std::optional<std::string>& title)
{
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &bytes, pageWidth, pageHeight);
    if (title)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title->c_str());
    cairo_t* cr = cairo_create(surface);
    for (int number = 1; number <= pages; ++number) {
        drawPage(cr, number);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

} // namespace dotwren::test
