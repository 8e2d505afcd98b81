#pragma once

#include <QImageIOHandler>

#include <cstdint>
#include <span>

namespace dotwren {

// How a PNG file's eXIf chunk says its pixels are to be turned upright, as Qt names it; none for a
// file that is no PNG, has no such chunk or no orientation in it. Qt reads it for JPEG only.
QImageIOHandler::Transformations pngOrientation(std::span<const std::uint8_t> bytes);

} // namespace dotwren
