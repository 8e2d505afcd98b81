/*
 * Cuts a bitmap's height into evenly sized bands of whole rows.
 */
#include "RowBand.h"

#include <algorithm>
#include <cstdint>

namespace dotwren {

namespace {
constexpr int maxBands = 8;
constexpr int minBandRows = 160;
} // namespace

std::vector<RowBand> bandsOf(int height)
{
    const int count = std::clamp(height / minBandRows, 1, maxBands);
    std::vector<RowBand> bands;
    for (int index = 0; index < count; ++index) {
        // The 64-bit product keeps height times index from overflowing; for 500 rows, count 3
        // gives bands 0+166, 166+167 and 333+167.
        const int first = int(std::int64_t(height) * index / count);
        const int next = int(std::int64_t(height) * (index + 1) / count);
        bands.push_back({ first, next - first });
    }
    return bands;
}

} // namespace dotwren
