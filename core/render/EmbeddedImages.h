#pragma once

#include <cstdint>
#include <span>

namespace dotwren {

// The pixel count of the largest image a PDF's bytes declare (an image object's /Width times its
// /Height, both written out as numbers); 0 when it declares none. Poppler decodes an image whole
// when it draws it, whatever size it is drawn at, so this is what a page may cost.
std::int64_t largestEmbeddedImage(std::span<const std::uint8_t> bytes);

} // namespace dotwren
