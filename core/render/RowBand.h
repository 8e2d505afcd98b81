#pragma once

#include <cstddef>
#include <vector>

namespace dotwren {

// A run of whole rows of a bitmap, counted from the top.
struct RowBand {
    int first = 0;
    int rows = 0;

    bool operator==(const RowBand&) const = default;
};

// How many bands each page of a document is cut into: a lone page in eight, a document of eight
// pages or more not at all. Every band draws the whole page clipped to its rows; the cut is kept so
// that a page's bytes stay what they have always been, and bands also bound a canvas's memory.
int bandsPerPage(size_t pageCount);

// A bitmap of this height cut into up to this many bands of at least 160 rows. The cut depends on
// the document alone, never on the threads at hand, so a page comes out byte for byte the same
// whether its bands are drawn one after another or on several threads.
std::vector<RowBand> bandsOf(int height, int count);

} // namespace dotwren
