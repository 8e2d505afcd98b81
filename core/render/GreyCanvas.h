#pragma once

#include "core/render/LargePages.h"
#include "core/render/RowBand.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dotwren {

// Pixel memory that one thread's canvases use one after another, so that each new canvas costs
// no fresh pages from the system, and the first takes them in large pages. Every canvas paints all
// of its pixels white before it draws, so what a block held before does not matter.
class CanvasMemory {
public:
    std::uint32_t* pixels(size_t count);

    // Whether the last trial rendering's ink reached into its frame on every side. The pages of one
    // document are alike: after one whose ink did not, the next trial draws the whole page at once.
    bool inkReachedTheFrame = true;

private:
    LargePageBlock m_block;
};

// An 8-bit grey bitmap to draw into, white to begin with, whose user space has its origin at the
// bottom left and y running up. cairo draws into a white RGB24 surface whose luminance is the grey.
// A canvas may hold only one band of the bitmap's rows: drawing is clipped to them.
class GreyCanvas {
public:
    GreyCanvas(int width, int height, RowBand band, CanvasMemory& memory);
    ~GreyCanvas();
    GreyCanvas(const GreyCanvas&) = delete;
    GreyCanvas& operator=(const GreyCanvas&) = delete;

    cairo_t* context() const { return m_context; }
    int width() const { return m_width; }
    const RowBand& band() const { return m_band; }

    // Clips later drawing to these rectangles of pixels, rows counted from the band's first. A pixel
    // inside comes out as a drawing without the clip makes it.
    void clipTo(std::span<const cairo_rectangle_int_t> boxes);

    // One row of the band, counted from its first, as grey bytes.
    void greyRow(int row, std::span<std::uint8_t> grey) const;
    // The same row as cairo drew it, one RGB24 pixel a column; greyOf gives each one's grey.
    std::span<const std::uint32_t> pixelRow(int row) const;

private:
    int m_width;
    RowBand m_band;
    std::uint32_t* m_pixels;
    cairo_surface_t* m_surface;
    cairo_t* m_context;
};

// Luma of ITU-R BT.601 in 8-bit fixed point: white stays 255 and every grey keeps its value.
inline std::uint8_t greyOf(std::uint32_t rgb)
{
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    return std::uint8_t((77 * red + 150 * green + 29 * blue + 128) >> 8);
}

// Appends the canvas's rows, top row first, as grey bytes: width bytes per row, no padding.
void appendPixels(const GreyCanvas& canvas, std::vector<std::uint8_t>& grey);

} // namespace dotwren
