#include "core/encode/Preview.h"

#include "core/base/Failure.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <filesystem>

namespace dotwren {

namespace {

constexpr int fastestZlibLevel = 11;

// The bitmap's own bytes seen as a grey image, without a copy; null when the bitmap is unusable.
QImage greyImage(const MonoBitmap& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0
        || bitmap.pixels.size() < static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
        return {};
    return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width, QImage::Format_Grayscale8);
}

} // namespace

void writePNG(const MonoBitmap& bitmap, const std::string& path)
{
    const QImage image = greyImage(bitmap);
    // QSaveFile writes beside the target and renames on commit, so a failure leaves no partial file.
    QSaveFile file(QString::fromStdString(path));
    if (image.isNull() || !file.open(QIODevice::WriteOnly))
        throw Failure("Cannot create " + path);
    QImageWriter writer(&file, "png");
    // zlib's fastest level halves the time of Qt's default (level 6) for a label of two greys, which
    // compresses nearly as well. Qt maps its ratio of 0 to 100 onto zlib's levels as ratio × 9 / 91.
    writer.setCompression(fastestZlibLevel);
    // An uncommitted QSaveFile discards its temporary file when it goes.
    if (!writer.write(image) || !file.commit())
        throw Failure("Cannot write " + path);
}

std::string previewPath(const std::string& path, std::size_t number, std::size_t count)
{
    if (count == 1)
        return path;
    return std::filesystem::path(path).replace_extension().string() + "-" + std::to_string(number) + ".png";
}

void writePreviews(const std::vector<MonoBitmap>& bitmaps, const std::string& path)
{
    for (std::size_t n = 1; n <= bitmaps.size(); ++n)
        writePNG(bitmaps[n - 1], previewPath(path, n, bitmaps.size()));
}

} // namespace dotwren
