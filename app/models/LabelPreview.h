#pragma once

#include "core/render/MonoBitmap.h"

#include <QImage>
#include <QSize>

namespace dotwren {

// The label scaled smoothly to fit the pixels, keeping its shape: what its tile shows, with none of the
// label's own bytes kept. Null when the bitmap's size does not match its bytes.
QImage labelPreview(const MonoBitmap& bitmap, const QSize& pixels);

} // namespace dotwren
