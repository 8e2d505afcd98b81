#pragma once

#include <cstdint>

namespace dotwren {

// 8192 x 8192: twice a 600-dpi A4 scan and more than any camera's photo, at four bytes a pixel
// 256 MB once decoded. Larger images, in image files or inside PDFs, are refused before their
// pixels are read.
inline constexpr std::int64_t maxImagePixels = std::int64_t(8192) * 8192;

} // namespace dotwren
