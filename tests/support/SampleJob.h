#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <vector>

namespace dotwren::test {

// A label of black and white dots in a pattern that shows any shifted, lost or repeated byte.
MonoBitmap sampleLabel(int width, int height);

// The TSPL job of a bitmap with the default options, laid out as the printer reads it
// (header lines, BITMAP raster, PRINT), for tests of the links that must not depend on the encoder.
std::vector<std::uint8_t> sampleTsplJob(const MonoBitmap& bitmap, int copies = 1);

} // namespace dotwren::test
