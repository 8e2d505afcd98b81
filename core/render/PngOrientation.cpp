/*
 * Finds a PNG's eXIf chunk by walking its chunks, reads the orientation entry from the TIFF
 * directory inside it, and maps that value to Qt's transformation. Every offset is checked against
 * the bytes before it is read, so a cut or malformed file gives no transformation rather than a
 * read past its end.
 */
#include "core/render/PngOrientation.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dotwren {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr std::uint16_t orientationTag = 0x0112;

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The TIFF structure of an EXIF block, in the byte order its header names.
struct Tiff {
    std::span<const std::uint8_t> bytes;
    bool littleEndian = false;

    // Compares length with what remains after offset, so a huge offset plus length cannot wrap
    // around.
    bool has(size_t offset, size_t length) const { return offset <= bytes.size() && length <= bytes.size() - offset; }

    std::uint32_t read(size_t offset, int length) const
    {
        std::uint32_t value = 0;
        for (int index = 0; index < length; ++index) {
            // Little-endian reads the bytes back to front: bytes 12 01 read as 2 bytes give
            // 0x0112.
            const std::uint32_t byte = bytes[offset + size_t(littleEndian ? length - 1 - index : index)];
            value = value << 8 | byte;
        }
        return value;
    }

    // The orientation tag's value in the first directory; 0 where there is none.
    int orientation() const
    {
        if (!has(0, 8))
            return 0;
        // Bytes 4 to 7 of the header give the first directory's offset from the start of the
        // block.
        const size_t directory = read(4, 4);
        if (!has(directory, 2))
            return 0;
        const size_t entries = read(directory, 2);
        for (size_t index = 0; index < entries; ++index) {
            // A directory is a 2-byte count followed by 12-byte entries: tag, type, count, then
            // the value, whose first 2 bytes hold a short.
            const size_t entry = directory + 2 + index * 12;
            if (!has(entry, 12))
                return 0;
            if (read(entry, 2) == orientationTag)
                return int(read(entry + 8, 2));
        }
        return 0;
    }
};

std::span<const std::uint8_t> exifChunk(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < pngSignature.size() || !std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin()))
        return {};
    // Each chunk: its length, its type, its data and a checksum of four bytes.
    for (size_t at = pngSignature.size(); at + 8 <= bytes.size();) {
        // The loop's bound leaves room for the length and the type; the check below makes sure the
        // data fits too.
        const size_t length = bigEndian32(bytes.subspan(at));
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (length > bytes.size() - at - 8 || type == "IEND")
            return {};
        if (type == "eXIf")
            return bytes.subspan(at + 8, length);
        // 12 covers the length, type and checksum fields around the data.
        at += 12 + length;
    }
    return {};
}

// As Qt maps EXIF's orientations for JPEG, by the tag's value; 0 and values past 8 name none.
constexpr std::array<QImageIOHandler::Transformation, 9> transformations = {
    QImageIOHandler::TransformationNone,
    QImageIOHandler::TransformationNone,
    QImageIOHandler::TransformationMirror,
    QImageIOHandler::TransformationRotate180,
    QImageIOHandler::TransformationFlip,
    QImageIOHandler::TransformationFlipAndRotate90,
    QImageIOHandler::TransformationRotate90,
    QImageIOHandler::TransformationMirrorAndRotate90,
    QImageIOHandler::TransformationRotate270,
};

} // namespace

QImageIOHandler::Transformations pngOrientation(std::span<const std::uint8_t> bytes)
{
    const std::span<const std::uint8_t> exif = exifChunk(bytes);
    // The TIFF header starts with II for little-endian or MM for big-endian.
    if (exif.size() < 2 || (exif[0] != exif[1]) || (exif[0] != 'I' && exif[0] != 'M'))
        return QImageIOHandler::TransformationNone;
    const int orientation = Tiff { exif, exif[0] == 'I' }.orientation();
    // Orientation 6 gives TransformationRotate90; 9 or more gives none.
    return orientation < int(transformations.size()) ? transformations[size_t(orientation)]
                                                     : QImageIOHandler::TransformationNone;
}

} // namespace dotwren
