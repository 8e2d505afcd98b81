#pragma once

#include "core/render/MonoBitmap.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dotwren {

// Writes the label as an 8-bit greyscale PNG of its exact size, the grey bytes as they are.
// Throws Failure "Cannot create <path>" or "Cannot write <path>"; a failed write leaves no file behind.
void writePNG(const MonoBitmap& bitmap, const std::string& path);

// Where label number (from 1) of count goes: the path itself for a lone label, otherwise
// <path without extension>-number.png.
std::string previewPath(const std::string& path, std::size_t number, std::size_t count);

// One label goes to the path itself; several go to <path without extension>-1.png, -2.png, ….
// Stops at the first Failure and throws it; previews already written stay.
void writePreviews(const std::vector<MonoBitmap>& bitmaps, const std::string& path);

} // namespace dotwren
