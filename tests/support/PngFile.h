#pragma once

#include "core/render/MonoBitmap.h"

#include <string>

namespace dotwren::test {

// A greyscale PNG read back as a bitmap; an empty bitmap when the file cannot be read.
MonoBitmap readPNG(const std::string& path);

} // namespace dotwren::test
