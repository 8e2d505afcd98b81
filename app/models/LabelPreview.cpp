#include "app/models/LabelPreview.h"

namespace dotwren {

QImage labelPreview(const MonoBitmap& bitmap, const QSize& pixels)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
        return {};
    // Reads the bitmap's bytes in place; the scaled image has its own.
    const QImage label(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width, QImage::Format_Grayscale8);
    QImage preview = label.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Scaling to the same size gives the image itself, which would still read the bitmap.
    if (preview.constBits() == label.constBits())
        preview = label.copy();
    return preview;
}

} // namespace dotwren
