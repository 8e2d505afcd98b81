#include "app/models/LabelImage.h"

namespace dotwren {

namespace {

// Frees the image's hold on the bitmap when the last copy of the image goes.
void releaseBitmap(void* holder) { delete static_cast<std::shared_ptr<const MonoBitmap>*>(holder); }

} // namespace

std::optional<QImage> labelImage(std::shared_ptr<const MonoBitmap> bitmap)
{
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0
        || bitmap->pixels.size() != size_t(bitmap->width) * size_t(bitmap->height))
        return std::nullopt;
    const uchar* pixels = bitmap->pixels.data();
    auto* holder = new std::shared_ptr<const MonoBitmap>(bitmap);
    const QImage image(
        pixels, bitmap->width, bitmap->height, bitmap->width, QImage::Format_Grayscale8, releaseBitmap, holder);
    if (image.isNull()) {
        // Qt does not call the clean-up function for an image it could not make.
        delete holder;
        return std::nullopt;
    }
    return image;
}

} // namespace dotwren
