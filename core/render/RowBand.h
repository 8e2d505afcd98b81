#pragma once

#include <vector>

namespace dotwren {

// A run of whole rows of a bitmap, counted from the top.
struct RowBand {
    int first = 0;
    int rows = 0;

    bool operator==(const RowBand&) const = default;
};

// The bands of rows a canvas of this width and height is drawn in: one, unless a band's canvas
// (four bytes a pixel) would pass 16 MB, as only a label a metre or more long does. Every band
// draws the whole page clipped to its rows, so each band costs a pass over the page's content.
// The cut depends on the size alone, so a page comes out the same on any thread.
std::vector<RowBand> bandsOf(int width, int height);

} // namespace dotwren
