#pragma once

#include "core/render/MonoBitmap.h"

namespace dotwren {

// Turns the bitmap's grey bytes into 0x00 (black) and 0xFF (white) in place. Without dithering a
// byte above the threshold turns white and every other black; with dithering Floyd–Steinberg error
// diffusion decides, in single precision, and the threshold is not used.
void binarize(MonoBitmap& bitmap, int threshold, bool dither);

} // namespace dotwren
