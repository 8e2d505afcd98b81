#pragma once

#include "core/render/MonoBitmap.h"
#include "core/settings/Options.h"

#include <cstdint>
#include <vector>

namespace dotwren {

// Bytes in one segment of a segmented Phomemo raster, before compression.
constexpr std::size_t phomemoSegmentSize = 4096;

// The Phomemo job for one label: a TSPL-like text header with the raster compressed by LZO1X-1,
// either as one block (BITMAP mode 3) or as length-prefixed segments of phomemoSegmentSize raster
// bytes ended by a zero length (BITMAP mode 4), which some printers require.
std::vector<std::uint8_t> phomemoJob(const MonoBitmap& bitmap, const Options& opts, int copies, bool segmented);

} // namespace dotwren
