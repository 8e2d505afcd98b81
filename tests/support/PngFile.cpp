/*
 * Loads an image file through Qt, converts it to 8-bit greyscale and copies it row by row into a
 * bitmap; a file that cannot be loaded gives an empty bitmap.
 */
#include "tests/support/PngFile.h"

#include <QImage>

namespace dotwren::test {

MonoBitmap readPNG(const std::string& path)
{
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
    MonoBitmap bitmap;
    if (image.isNull())
        return bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        // Scan lines may be padded past the width, so each row is copied by its width rather than
        // the image data being copied as one block.
        const uchar* row = image.constScanLine(y);
        bitmap.pixels.insert(bitmap.pixels.end(), row, row + image.width());
    }
    return bitmap;
}

} // namespace dotwren::test
