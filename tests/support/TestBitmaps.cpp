/*
 * Builds MonoBitmap values for tests in three ways: from rows of characters, from a packed one-bit
 * raster, or as one grey throughout. Each stores its pixels row by row, one grey byte per pixel,
 * in a flat vector of width × height bytes.
 */
#include "tests/support/TestBitmaps.h"

#include <stdexcept>

namespace dotwren::test {

namespace {

// Any other character throws, so a typo in a drawn bitmap fails the test instead of yielding an
// unplanned grey.
std::uint8_t greyOf(char dot)
{
    switch (dot) {
    case '#':
        return 0x00;
    case '.':
        return 0xFF;
    case '1':
        return 0x01;
    }
    throw std::invalid_argument("unknown dot in a test bitmap");
}

} // namespace

MonoBitmap bitmapFromRows(const std::vector<std::string>& rows)
{
    MonoBitmap bitmap;
    bitmap.height = static_cast<int>(rows.size());
    // The first row sets the width. No rows at all give a 0 × 0 bitmap.
    bitmap.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        if (static_cast<int>(row.size()) != bitmap.width)
            throw std::invalid_argument("rows of a test bitmap differ in length");
        for (char dot : row)
            bitmap.pixels.push_back(greyOf(dot));
    }
    return bitmap;
}

MonoBitmap bitmapFromRaster(std::span<const std::uint8_t> raster, int bytesPerRow)
{
    MonoBitmap bitmap;
    bitmap.width = bytesPerRow * 8;
    // For example, 6 bytes at 2 bytes per row give a bitmap 16 pixels wide and 3 rows high.
    bitmap.height = static_cast<int>(raster.size() / bytesPerRow);
    bitmap.pixels.reserve(raster.size() * 8);
    for (std::uint8_t byte : raster) {
        // Bits are unpacked from the most significant down, so bit 7 is the leftmost pixel: 0x80
        // gives one white pixel followed by seven black.
        for (int bit = 7; bit >= 0; --bit)
            bitmap.pixels.push_back((byte >> bit) & 1 ? 0xFF : 0x00);
    }
    return bitmap;
}

MonoBitmap filledBitmap(int width, int height, std::uint8_t grey)
{
    return { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, grey) };
}

} // namespace dotwren::test
