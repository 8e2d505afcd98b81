#pragma once

#include <vector>

namespace dotwren {

// A run of whole rows of a bitmap, counted from the top.
struct RowBand {
    int first = 0;
    int rows = 0;

    bool operator==(const RowBand&) const = default;
};

// How a bitmap of this height is cut into bands that render independently: up to eight bands of
// at least 160 rows. The cut depends on the height alone, so a page comes out byte for byte the
// same whether its bands are drawn one after another or on several threads.
std::vector<RowBand> bandsOf(int height);

} // namespace dotwren
