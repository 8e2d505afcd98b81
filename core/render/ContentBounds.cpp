#include "core/render/ContentBounds.h"

#include "core/render/GreyCanvas.h"

#include <algorithm>
#include <array>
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

// Pixels tested together for white: with no branch inside, the compiler tests them at once.
constexpr size_t blockPixels = 16;

bool allWhite(const std::uint32_t* pixels)
{
    std::uint32_t all = white;
    for (size_t index = 0; index < blockPixels; ++index)
        all &= pixels[index];
    return (all & white) == white;
}

// The first ink from the left, or the row's size; only blocks not all white are read pixel by pixel.
size_t firstInk(std::span<const std::uint32_t> row)
{
    size_t at = 0;
    for (; at + blockPixels <= row.size(); at += blockPixels)
        if (!allWhite(row.data() + at))
            for (size_t x = at; x < at + blockPixels; ++x)
                if (isInk(row[x]))
                    return x;
    for (; at < row.size(); ++at)
        if (isInk(row[at]))
            return at;
    return row.size();
}

// One past the last ink, read from the right; 0 when there is none.
size_t lastInkEnd(std::span<const std::uint32_t> row)
{
    size_t end = row.size();
    for (; end >= blockPixels; end -= blockPixels)
        if (!allWhite(row.data() + end - blockPixels))
            for (size_t x = end; x > end - blockPixels; --x)
                if (isInk(row[x - 1]))
                    return x;
    for (; end > 0; --end)
        if (isInk(row[end - 1]))
            return end;
    return 0;
}

// Another row can only move the columns outward: only its pixels outside them are read.
void widen(InkColumns& columns, std::span<const std::uint32_t> row)
{
    columns.first = int(firstInk(row.first(size_t(columns.first))));
    columns.last += int(lastInkEnd(row.subspan(size_t(columns.last) + 1)));
}

// The first row with ink from the top and the last from the bottom are read from both ends; the
// rows between them can only widen the columns.
InkBounds inkOfRows(const GreyCanvas& canvas)
{
    const int rows = canvas.band().rows;
    std::optional<InkColumns> columns;
    int top = 0;
    for (; top < rows; ++top)
        if ((columns = InkColumns::of(canvas.pixelRow(top))))
            break;
    if (!columns)
        return {};
    int bottom = rows - 1;
    for (; bottom > top; --bottom)
        if (const std::optional<InkColumns> last = InkColumns::of(canvas.pixelRow(bottom))) {
            columns->first = std::min(columns->first, last->first);
            columns->last = std::max(columns->last, last->last);
            break;
        }
    for (int row = top + 1; row < bottom; ++row)
        widen(*columns, canvas.pixelRow(row));
    const int first = canvas.band().first;
    return { columns->first, columns->last, first + top, first + bottom };
}

} // namespace

std::optional<InkColumns> InkColumns::of(std::span<const std::uint32_t> row)
{
    const size_t first = firstInk(row);
    if (first == row.size())
        return std::nullopt;
    return InkColumns { int(first), int(first + lastInkEnd(row.subspan(first))) - 1 };
}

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

namespace {

// The rows of a band's top and bottom sixths and the columns of its left and right sixths. Ink in
// all four settles the band's bounds: every pixel beyond the ink on each side has been drawn.
struct TrialFrame {
    int columns;
    int rows;
    int width;
    int height;

    static TrialFrame of(int width, int height) { return { width / 6, height / 6, width, height }; }

    std::array<cairo_rectangle_int_t, 4> sides() const
    {
        return { { { 0, 0, width, rows }, { 0, height - rows, width, rows }, { 0, rows, columns, height - 2 * rows },
            { width - columns, rows, columns, height - 2 * rows } } };
    }
    cairo_rectangle_int_t inside() const { return { columns, rows, width - 2 * columns, height - 2 * rows }; }

    bool settles(const InkBounds& ink, int firstRow) const
    {
        return !ink.empty() && ink.minY - firstRow < rows && ink.maxY - firstRow >= height - rows && ink.minX < columns
            && ink.maxX >= width - columns;
    }
};

void drawTrial(const PageSource& page, const TrialGrid& grid, GreyCanvas& canvas)
{
    cairo_t* context = canvas.context();
    cairo_save(context);
    cairo_scale(context, grid.scale, grid.scale);
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        page.draw(context);
    cairo_restore(context);
}

} // namespace

// Most documents have ink within a sixth of every edge: only the frame is drawn for them, about half
// the pixels. The inside, drawn into the same canvas when the frame does not settle the bounds, makes
// it the whole drawing.
InkBounds inkInBand(const PageSource& page, const TrialGrid& grid, RowBand band, CanvasMemory& memory)
{
    GreyCanvas canvas(grid.width, grid.height, band, memory);
    const TrialFrame frame = TrialFrame::of(grid.width, band.rows);
    if (memory.inkReachedTheFrame) {
        const std::array<cairo_rectangle_int_t, 4> sides = frame.sides();
        canvas.clipTo(sides);
        drawTrial(page, grid, canvas);
        const InkBounds ink = inkOfRows(canvas);
        if (frame.settles(ink, band.first))
            return ink;
        cairo_reset_clip(canvas.context());
        const cairo_rectangle_int_t inside = frame.inside();
        canvas.clipTo({ &inside, 1 });
    }
    drawTrial(page, grid, canvas);
    const InkBounds ink = inkOfRows(canvas);
    memory.inkReachedTheFrame = frame.settles(ink, band.first);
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

PageRect contentBounds(const PageSource& page)
{
    CanvasMemory memory;
    return contentBounds(page, memory);
}

PageRect contentBounds(const PageSource& page, CanvasMemory& memory)
{
    const TrialGrid grid = TrialGrid::of(page.size());
    InkBounds ink;
    for (const RowBand& band : bandsOf(grid.width, grid.height))
        ink.merge(inkInBand(page, grid, band, memory));
    return contentRect(ink, grid, page.size());
}

} // namespace dotwren
