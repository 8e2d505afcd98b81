#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotwren::test {

// A bitmap drawn as text, one string per row: '#' black (0x00), '.' white (0xFF),
// '1' the nearly black grey 0x01 that must not print.
MonoBitmap bitmapFromRows(const std::vector<std::string>& rows);

// The bitmap whose packed raster is exactly these bytes: width 8 x bytesPerRow, set bits white.
MonoBitmap bitmapFromRaster(std::span<const std::uint8_t> raster, int bytesPerRow);

// A bitmap of one grey value throughout.
MonoBitmap filledBitmap(int width, int height, std::uint8_t grey);

} // namespace dotwren::test
