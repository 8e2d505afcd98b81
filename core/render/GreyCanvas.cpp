#include "core/render/GreyCanvas.h"

namespace dotwren {

namespace {

// The clones' resolver runs during relocation, before a sanitizer's runtime is ready, and the
// attribute exists only on x86-64: elsewhere the portable loop serves.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define DOTWREN_LUMA_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DOTWREN_LUMA_CLONES
#endif

// Bytes may alias anything: without restrict the loop would not vectorise. The baseline instruction
// set has no 32-bit lane multiply: where AVX2 is there, a build of its own converts twice as fast.
DOTWREN_LUMA_CLONES void lumaRow(const std::uint32_t* __restrict pixels, std::uint8_t* __restrict grey, int width)
{
    for (int x = 0; x < width; ++x)
        grey[x] = greyOf(pixels[x]);
}

cairo_surface_t* surfaceOver(std::uint32_t* pixels, int width, int rows)
{
    // Rows of RGB24 pixels are exactly width pixels long: a multiple of 4 bytes, as cairo wants.
    // One device unit is one pixel: poppler's screen drawing widens thinner strokes to one unit.
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, rows, width * 4);
}

} // namespace

std::uint32_t* CanvasMemory::pixels(size_t count)
{
    const size_t bytes = count * sizeof(std::uint32_t);
    if (bytes > m_block.size()) {
        // The smaller block goes first, so that the two are never held at once.
        m_block = {};
        m_block = LargePageBlock(bytes);
    }
    return static_cast<std::uint32_t*>(m_block.data());
}

GreyCanvas::GreyCanvas(int width, int height, RowBand band, CanvasMemory& memory)
    : m_width(width)
    , m_band(band)
    , m_pixels(memory.pixels(size_t(width) * size_t(band.rows)))
    , m_surface(surfaceOver(m_pixels, width, band.rows))
    , m_context(cairo_create(m_surface))
{
    cairo_set_source_rgb(m_context, 1, 1, 1);
    cairo_paint(m_context);
    cairo_translate(m_context, 0, height - band.first);
    cairo_scale(m_context, 1, -1);
}

GreyCanvas::~GreyCanvas()
{
    cairo_destroy(m_context);
    cairo_surface_destroy(m_surface);
}

void GreyCanvas::clipTo(std::span<const cairo_rectangle_int_t> boxes)
{
    // The rectangles go into the path in pixels, which are device units; the user space is set back
    // before the clip.
    cairo_matrix_t user;
    cairo_get_matrix(m_context, &user);
    cairo_identity_matrix(m_context);
    for (const cairo_rectangle_int_t& box : boxes)
        cairo_rectangle(m_context, box.x, box.y, box.width, box.height);
    cairo_set_matrix(m_context, &user);
    cairo_clip(m_context);
}

void GreyCanvas::greyRow(int row, std::span<std::uint8_t> grey) const
{
    cairo_surface_flush(m_surface);
    lumaRow(m_pixels + size_t(row) * m_width, grey.data(), m_width);
}

std::span<const std::uint32_t> GreyCanvas::pixelRow(int row) const
{
    cairo_surface_flush(m_surface);
    return { m_pixels + size_t(row) * m_width, size_t(m_width) };
}

// Row by row through a small buffer: growing the bitmap by its whole size would zero-fill it first.
void appendPixels(const GreyCanvas& canvas, std::vector<std::uint8_t>& grey)
{
    std::vector<std::uint8_t> row(size_t(canvas.width()));
    for (int index = 0; index < canvas.band().rows; ++index) {
        canvas.greyRow(index, row);
        grey.insert(grey.end(), row.begin(), row.end());
    }
}

} // namespace dotwren
