#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren::test {

// One label as a simulated printer would print it: the job's text lines and its decompressed raster.
struct PrintedLabel {
    std::vector<std::string> header;
    int xOffset = 0;
    int bytesPerRow = 0;
    int height = 0;
    int mode = 0;
    std::vector<std::uint8_t> raster;
    int copies = 0;

    // The raster as dots, cut to the given width: a set bit white (0xFF), a cleared bit black (0x00).
    MonoBitmap bitmap(int width) const;
};

} // namespace dotwren::test
