#pragma once

#include "core/render/MonoBitmap.h"

#include <QImage>

#include <memory>
#include <optional>

namespace dotwren {

// The bitmap as a grey image of one pixel per dot that shares the bitmap's bytes (no copy of the pixels):
// the image keeps the bitmap alive for as long as any copy of it exists. None when the bitmap's size does
// not match its bytes or the image cannot be made.
std::optional<QImage> labelImage(std::shared_ptr<const MonoBitmap> bitmap);

} // namespace dotwren
