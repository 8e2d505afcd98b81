#include "core/render/ContentBounds.h"

#include "core/render/GreyCanvas.h"

#include <algorithm>
#include <cmath>

namespace dotwren {

namespace {

constexpr std::uint8_t inkGrey = 234;
constexpr std::uint32_t white = 0xFFFFFF;

// White, by far the most common pixel, is told apart without working out its grey.
bool isInk(std::uint32_t pixel) { return (pixel & white) != white && greyOf(pixel) <= inkGrey; }

// L x (1600 / L) can come out a hair above 1600, so a side may be 1601 pixels: that is a count
// like any other. Only a side with nothing to count (zero, or not a number) becomes one pixel.
int pixelCount(double length)
{
    const double count = std::ceil(length);
    return count >= 1 ? int(count) : 1;
}

} // namespace

TrialGrid TrialGrid::of(const PageSize& size)
{
    const double scale = std::min(4.0, 1600 / std::max(size.width, size.height));
    return { scale, pixelCount(size.width * scale), pixelCount(size.height * scale) };
}

void InkBounds::merge(const InkBounds& other)
{
    if (other.empty())
        return;
    if (empty()) {
        *this = other;
        return;
    }
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
}

InkBounds inkInBand(const PageSource& page, const TrialGrid& grid, RowBand band, CanvasMemory& memory)
{
    GreyCanvas canvas(grid.width, grid.height, band, memory);
    cairo_t* context = canvas.context();
    cairo_scale(context, grid.scale, grid.scale);
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        page.draw(context);

    InkBounds ink;
    for (int row = 0; row < band.rows; ++row) {
        // Read from both ends up to the first ink: the columns between them cannot move the bounds.
        const std::span<const std::uint32_t> pixels = canvas.pixelRow(row);
        const auto begin = pixels.begin();
        const auto end = pixels.end();
        const auto first = std::find_if(begin, end, isInk);
        if (first == end)
            continue;
        const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), isInk);
        const int y = band.first + row;
        ink.merge({ int(first - begin), int(last.base() - begin) - 1, y, y });
    }
    return ink;
}

PageRect contentRect(const InkBounds& ink, const TrialGrid& grid, const PageSize& size)
{
    const PageRect page { 0, 0, size.width, size.height };
    if (ink.empty())
        return page;
    const double s = grid.scale;
    const PageRect inked { ink.minX / s, (grid.height - ink.maxY - 1) / s, (ink.maxX - ink.minX + 1) / s,
        (ink.maxY - ink.minY + 1) / s };
    return inked.grownBy(1.5 / s).intersected(page);
}

PageRect contentBounds(const PageSource& page, int bands)
{
    CanvasMemory memory;
    return contentBounds(page, bands, memory);
}

PageRect contentBounds(const PageSource& page, int bands, CanvasMemory& memory)
{
    const TrialGrid grid = TrialGrid::of(page.size());
    InkBounds ink;
    for (const RowBand& band : bandsOf(grid.height, bands))
        ink.merge(inkInBand(page, grid, band, memory));
    return contentRect(ink, grid, page.size());
}

} // namespace dotwren
