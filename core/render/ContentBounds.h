#pragma once

#include "core/render/GreyCanvas.h"
#include "core/render/PageRect.h"
#include "core/render/PageSource.h"
#include "core/render/RowBand.h"

#include <cstdint>
#include <optional>
#include <span>

namespace dotwren {

// The trial rendering that finds a page's ink: at most four pixels per page unit and at most
// 1600 pixels on the longer side.
struct TrialGrid {
    double scale = 1;
    int width = 1;
    int height = 1;

    static TrialGrid of(const PageSize& size);
};

// The first and last column of one row of a trial rendering whose grey is 234 or darker. Only the
// pixels from either end up to the first ink are read: the columns between cannot move the bounds.
struct InkColumns {
    int first = 0;
    int last = 0;

    static std::optional<InkColumns> of(std::span<const std::uint32_t> row);
    bool operator==(const InkColumns&) const = default;
};

// The extreme columns and rows (from the top) of a trial rendering whose grey is 234 or darker.
struct InkBounds {
    int minX = 0;
    int maxX = -1;
    int minY = 0;
    int maxY = -1;

    bool empty() const { return maxX < minX; }
    void merge(const InkBounds& other);
};

// Draws one band of the trial rendering and finds the ink in it.
InkBounds inkInBand(const PageSource& page, const TrialGrid& grid, RowBand band, CanvasMemory& memory);

// The inked rectangle in page units with a margin of 1.5 trial pixels, within the page;
// the whole page when there is no ink.
PageRect contentRect(const InkBounds& ink, const TrialGrid& grid, const PageSize& size);

// The rectangle of a page, in page units, that holds ink.
PageRect contentBounds(const PageSource& page);
// The same, drawn in memory that the caller's later canvases use again.
PageRect contentBounds(const PageSource& page, CanvasMemory& memory);

} // namespace dotwren
