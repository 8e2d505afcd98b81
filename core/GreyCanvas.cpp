/*
 * Draws a horizontal band of a page with cairo and turns it into 8-bit grey. The constructor
 * paints the band white and flips it so page coordinates, with y rising upward, land in the band;
 * pixelsOf then reads each row through the surface stride and converts every pixel with luma.
 */
#include "GreyCanvas.h"

#include <algorithm>

namespace dotwren {

namespace {

// Luma of ITU-R BT.601 in 8-bit fixed point: white stays 255 and every grey keeps its value.
std::uint8_t luma(std::uint32_t rgb)
{
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    // The weights sum to 256; pure red 0xFF0000 gives (77 * 255 + 128) >> 8 = 77.
    return std::uint8_t((77 * red + 150 * green + 29 * blue + 128) >> 8);
}

} // namespace

GreyCanvas::GreyCanvas(int width, int height, RowBand band)
    : m_width(width)
    , m_band(band)
    , m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, band.rows))
    , m_context(cairo_create(m_surface))
{
    cairo_set_source_rgb(m_context, 1, 1, 1);
    cairo_paint(m_context);
    // With height 432 and band.first 100, page y 332 lands on row 0 of the band.
    cairo_translate(m_context, 0, height - band.first);
    cairo_scale(m_context, 1, -1);
}

GreyCanvas::~GreyCanvas()
{
    cairo_destroy(m_context);
    cairo_surface_destroy(m_surface);
}

// grey must hold width * rows bytes.
void pixelsOf(const GreyCanvas& canvas, std::span<std::uint8_t> grey)
{
    cairo_surface_t* surface = canvas.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = canvas.width();
    const int rows = canvas.band().rows;
    if (!data) {
        // The surface could not be made: nothing was drawn.
        std::fill_n(grey.begin(), size_t(width) * rows, 0xFF);
        return;
    }
    // Rows may be padded, so each row starts at row * stride, not at row * width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < rows; ++row) {
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + size_t(row) * stride);
        std::uint8_t* out = grey.data() + size_t(row) * width;
        for (int x = 0; x < width; ++x)
            out[x] = luma(pixel[x]);
    }
}

} // namespace dotwren
