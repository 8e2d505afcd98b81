#include "core/render/Binarize.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dotwren {

namespace {

// Compared as bytes, so that the loop tests sixteen at a time rather than four as ints; a threshold
// outside 0-254 leaves every byte on the same side.
void applyThreshold(std::vector<std::uint8_t>& pixels, int threshold)
{
    if (threshold < 0 || threshold > 254) {
        std::ranges::fill(pixels, threshold < 0 ? 0xFF : 0x00);
        return;
    }
    const auto limit = std::uint8_t(threshold);
    for (std::uint8_t& pixel : pixels)
        pixel = pixel > limit ? 0xFF : 0x00;
}

// Rows top to bottom, each left to right (no serpentine); errors are never clamped.
void diffuseErrors(MonoBitmap& bitmap)
{
    const int width = bitmap.width;
    const int height = bitmap.height;
    std::vector<float> values(bitmap.pixels.begin(), bitmap.pixels.end());
    for (int y = 0; y < height; ++y) {
        float* row = values.data() + size_t(y) * width;
        float* below = y + 1 < height ? row + width : nullptr;
        for (int x = 0; x < width; ++x) {
            const float value = row[x];
            const bool white = value > 127.0f;
            bitmap.pixels[size_t(y) * width + x] = white ? 0xFF : 0x00;
            const float error = white ? value - 255.0f : value - 0.0f;
            if (x + 1 < width)
                row[x + 1] += error * 7.0f * 0.0625f;
            if (!below)
                continue;
            if (x > 0)
                below[x - 1] += error * 3.0f * 0.0625f;
            below[x] += error * 5.0f * 0.0625f;
            if (x + 1 < width)
                below[x + 1] += error * 1.0f * 0.0625f;
        }
    }
}

} // namespace

void binarize(MonoBitmap& bitmap, int threshold, bool dither)
{
    if (dither)
        diffuseErrors(bitmap);
    else
        applyThreshold(bitmap.pixels, threshold);
}

} // namespace dotwren
