/*
 * Cuts a label's rows into bands of near-equal height, each within maxBandPixels pixels.
 */
#include "core/render/RowBand.h"

#include <algorithm>
#include <cstdint>

namespace dotwren {

namespace {
constexpr std::int64_t maxBandPixels = (std::int64_t(16) << 20) / 4;
} // namespace

std::vector<RowBand> bandsOf(int width, int height)
{
    // A band holds at most 4194304 pixels: a label 880 dots wide and 10000 high gets 4766 rows a
    // band, which makes three bands of 3333, 3333 and 3334 rows.
    const std::int64_t rowsPerBand = std::max<std::int64_t>(maxBandPixels / std::max(width, 1), 1);
    const int count = int(std::max<std::int64_t>((height + rowsPerBand - 1) / rowsPerBand, 1));
    std::vector<RowBand> bands;
    for (int index = 0; index < count; ++index) {
        const int first = int(std::int64_t(height) * index / count);
        const int next = int(std::int64_t(height) * (index + 1) / count);
        bands.push_back({ first, next - first });
    }
    return bands;
}

} // namespace dotwren
