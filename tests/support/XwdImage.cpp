/*
 * Turns an xwd window capture into a QImage. The header is checked, and the pixel rows are found
 * after the header and the colour table. Each pixel is assembled from its bytes in the file's byte
 * order, and the header's masks split it into red, green and blue. Anything it cannot read yields
 * a null image.
 */
#include "tests/support/XwdImage.h"

#include <QtEndian>

#include <bit>
#include <cstdint>

namespace dotwren::test {

namespace {

// The fields of the file header, each a big-endian 32-bit number, in their order.
enum Field {
    headerSize,
    fileVersion,
    pixmapFormat,
    pixmapDepth,
    width,
    height,
    xOffset,
    byteOrder,
    bitmapUnit,
    bitmapBitOrder,
    bitmapPad,
    bitsPerPixel,
    bytesPerLine,
    visualClass,
    redMask,
    greenMask,
    blueMask,
    bitsPerRgb,
    colormapEntries,
    colorCount,
    // The header has 25 fields in all, so 100 bytes must be present before any field is read.
    fieldCount = 25
};

constexpr int zPixmap = 2;
// Each colour table entry takes 12 bytes and is skipped before the pixels.
constexpr int colorSize = 12;

std::uint32_t field(const QByteArray& bytes, Field index)
{
    return qFromBigEndian<std::uint32_t>(bytes.constData() + 4 * index);
}

int channel(std::uint32_t pixel, std::uint32_t mask)
{
    // countr_zero of a zero mask is 32, a shift a 32-bit value cannot take.
    if (mask == 0)
        return 0;
    return static_cast<int>((pixel & mask) >> std::countr_zero(mask));
}

} // namespace

QImage readXwd(const QByteArray& bytes)
{
    if (bytes.size() < 4 * fieldCount)
        return {};
    const std::uint32_t bpp = field(bytes, bitsPerPixel);
    if (field(bytes, fileVersion) != 7 || field(bytes, pixmapFormat) != zPixmap || (bpp != 32 && bpp != 24))
        return {};
    const int w = static_cast<int>(field(bytes, width));
    const int h = static_cast<int>(field(bytes, height));
    const qsizetype line = field(bytes, bytesPerLine);
    // A header of 100 bytes with 2 colours puts the pixels at byte 124.
    const qsizetype start = field(bytes, headerSize) + qsizetype(field(bytes, colorCount)) * colorSize;
    // Each row must hold w pixels, and all h rows must fit within the bytes.
    if (w <= 0 || h <= 0 || line < qsizetype(w) * bpp / 8 || start + line * h > bytes.size())
        return {};
    const bool littleEndian = field(bytes, byteOrder) == 0;
    const std::uint32_t masks[] = { field(bytes, redMask), field(bytes, greenMask), field(bytes, blueMask) };
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.constData() + start + line * y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * (bpp / 8);
            std::uint32_t pixel = 0;
            // Byte order 0 puts the least significant byte first; big-endian 24-bit bytes 12 34 56
            // give 0x123456.
            for (std::uint32_t b = 0; b < bpp / 8; ++b)
                pixel |= std::uint32_t(p[b]) << (8 * (littleEndian ? b : bpp / 8 - 1 - b));
            image.setPixel(x, y, qRgb(channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2])));
        }
    }
    return image;
}

} // namespace dotwren::test
