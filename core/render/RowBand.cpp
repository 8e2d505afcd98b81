#include "core/render/RowBand.h"

#include <algorithm>
#include <cstdint>

namespace dotwren {

namespace {
constexpr int maxBands = 8;
constexpr int minBandRows = 160;
} // namespace

int bandsPerPage(size_t pageCount)
{
    const size_t pages = std::max<size_t>(pageCount, 1);
    return pages >= size_t(maxBands) ? 1 : int((maxBands + pages - 1) / pages);
}

std::vector<RowBand> bandsOf(int height, int count)
{
    count = std::clamp(std::min(count, height / minBandRows), 1, maxBands);
    std::vector<RowBand> bands;
    for (int index = 0; index < count; ++index) {
        const int first = int(std::int64_t(height) * index / count);
        const int next = int(std::int64_t(height) * (index + 1) / count);
        bands.push_back({ first, next - first });
    }
    return bands;
}

} // namespace dotwren
