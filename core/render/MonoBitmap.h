#pragma once

#include <cstdint>
#include <vector>

namespace dotwren {

// One rendered label in printer dots: one byte per dot, rows top to bottom, each left to right;
// after rendering every byte is 0x00 (black, printed) or 0xFF (white).
struct MonoBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const MonoBitmap&) const = default;
};

} // namespace dotwren
