/*
 * Tests writing labels as PNG previews. writePNG must store an 8-bit greyscale image with the
 * bitmap's exact size and bytes, compressed, replacing any file already at the path; when it fails
 * it throws a Failure that names the path and leaves no file behind. writePreviews writes one file
 * per label, numbering the names when there are several, and stops at the first label that fails.
 * The helpers read a file back raw, list a folder's names in sorted order, and turn a thrown
 * Failure into its description so tests can compare messages.
 */
#include "core/encode/Preview.h"
#include "core/base/Failure.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestBitmaps.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace dotwren {
namespace {

using test::bitmapFromRows;
using test::filledBitmap;
using test::makeTempDir;

std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// PNG stores width and height with the high byte first; bytes[at] is widened before the shift by
// 24 so the result stays unsigned.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns "no failure" when write returns normally, so a missing throw shows up as a wrong
// message; other exception types are not caught.
std::string failureOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const Failure& failure) {
        return failure.description;
    }
    return "no failure";
}

TEST(PreviewTest, PngIsEightBitGreyOfTheExactSizeWithTheBytesAsTheyAre)
{
    MonoBitmap bitmap = filledBitmap(13, 5, 0xFF);
    // Greys next to black, at the middle and next to white; the image must keep every byte as it
    // is.
    const std::uint8_t greys[] = { 0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF };
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = greys[i * 7 % std::size(greys)];
    const std::string path = makeTempDir("preview") + "/label.png";
    writePNG(bitmap, path);

    const std::vector<std::uint8_t> png = fileBytes(path);
    // 33 bytes reach the end of the IHDR chunk: 8 for the signature, 4 for the length, 4 for the
    // type, 13 of data and 4 for the CRC.
    ASSERT_GE(png.size(), 33u);
    const std::vector<std::uint8_t> signature { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    EXPECT_EQ(std::vector(png.begin(), png.begin() + 8), signature);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // Width and height sit at offsets 16 and 20, right after the IHDR type.
    EXPECT_EQ(bigEndian32(png, 16), 13u);
    EXPECT_EQ(bigEndian32(png, 20), 5u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 0) << "colour type: greyscale";

    const QImage image(QString::fromStdString(path));
    // Qt loads an 8-bit grey PNG as Format_Grayscale8, so scan lines can be compared with the
    // pixels byte for byte.
    ASSERT_EQ(image.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            ASSERT_EQ(image.constScanLine(y)[x], bitmap.pixels[y * bitmap.width + x]) << x << "," << y;
    }
}

// A label of black and white is written compressed: a quick compression is not none at all.
TEST(PreviewTest, ALabelOfTwoGreysIsWrittenCompressed)
{
    MonoBitmap bitmap = filledBitmap(800, 1200, 0xFF);
    // 25 black bars start every 40 rows from row 100 to row 1060; each one begins 100 pixels into
    // its first row and covers 20 full rows plus 600 pixels.
    for (int y = 100; y < 1100; y += 40)
        std::fill_n(bitmap.pixels.begin() + y * 800 + 100, 20 * 800 + 600, 0x00);
    const std::string path = makeTempDir("compressed") + "/label.png";
    writePNG(bitmap, path);
    // The file must be smaller than a fiftieth of the 960000 raw pixel bytes, which is 19200
    // bytes.
    EXPECT_LT(fileBytes(path).size(), bitmap.pixels.size() / 50);
    // The top-left pixel lies outside every bar, so it reads back as white.
    EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8).constBits()[0], 0xFF);
}

TEST(PreviewTest, ReplacesAnExistingFile)
{
    const std::string path = makeTempDir("preview") + "/label.png";
    // The old contents are not a PNG, so loading a 3 x 2 image afterwards shows that the file was
    // replaced.
    std::ofstream(path) << "old contents";
    writePNG(filledBitmap(3, 2, 0x00), path);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(3, 2));
}

TEST(PreviewTest, FailuresNameThePathAndLeaveNoFile)
{
    const std::string folder = makeTempDir("preview");
    const std::string missing = folder + "/missing/label.png";
    const std::string message = failureOf([&] { writePNG(filledBitmap(3, 2, 0x00), missing); });
    // Either message is accepted because the test does not fix which step of the write fails when
    // the folder is missing.
    EXPECT_TRUE(message == "Cannot create " + missing || message == "Cannot write " + missing) << message;

    // A folder in the way of the file.
    const std::string blocked = folder + "/blocked.png";
    std::filesystem::create_directory(blocked);
    const std::string blockedMessage = failureOf([&] { writePNG(filledBitmap(3, 2, 0x00), blocked); });
    EXPECT_TRUE(blockedMessage == "Cannot create " + blocked || blockedMessage == "Cannot write " + blocked)
        << blockedMessage;
    // The folder that blocks the path must still be there after the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(blocked));

    // No image can be made of a bitmap without dots or with too few pixels.
    const std::string empty = folder + "/empty.png";
    // An empty bitmap, and a 4 x 4 bitmap with only 15 pixels, both fail with the create message.
    EXPECT_EQ(failureOf([&] { writePNG(MonoBitmap {}, empty); }), "Cannot create " + empty);
    EXPECT_EQ(failureOf([&] {
        writePNG(MonoBitmap { 4, 4, std::vector<std::uint8_t>(15) }, empty);
    }),
        "Cannot create " + empty);

    // Only the folder made above remains, so none of the failures left a file behind.
    EXPECT_EQ(filesIn(folder), std::vector<std::string> { "blocked.png" });
}

TEST(PreviewTest, PreviewFileNames)
{
    struct Row {
        const char* path;
        int labels;
        std::vector<std::string> files;
    };
    // With one label the path is used as given, even ending in .pdf. With several labels, -N goes
    // before the last extension only, and .png is added when the path has no extension. Zero
    // labels write nothing.
    const Row rows[] = {
        { "label.png", 1, { "label.png" } },
        { "label.pdf", 1, { "label.pdf" } },
        { "label.png", 2, { "label-1.png", "label-2.png" } },
        { "my.label.png", 3, { "my.label-1.png", "my.label-2.png", "my.label-3.png" } },
        { "label", 2, { "label-1.png", "label-2.png" } },
        { "label.png", 0, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " with " + std::to_string(row.labels));
        const std::string folder = makeTempDir("previews");
        std::vector<MonoBitmap> labels;
        // Label n is n dots wide, so each file's width shows which label it holds.
        for (int n = 1; n <= row.labels; ++n)
            labels.push_back(filledBitmap(n, 1, 0x00));
        writePreviews(labels, folder + "/" + row.path);
        ASSERT_EQ(filesIn(folder), row.files);
        for (std::size_t n = 0; n < row.files.size(); ++n)
            EXPECT_EQ(QImage(QString::fromStdString(folder + "/" + row.files[n])).width(), int(n) + 1);
    }
}

TEST(PreviewTest, PreviewsStopAtTheFirstFailure)
{
    const std::string folder = makeTempDir("previews");
    // The middle label is empty, so writing it fails.
    const std::vector<MonoBitmap> labels { filledBitmap(2, 2, 0x00), MonoBitmap {}, filledBitmap(2, 2, 0x00) };
    EXPECT_EQ(
        failureOf([&] { writePreviews(labels, folder + "/label.png"); }), "Cannot create " + folder + "/label-2.png");
    EXPECT_EQ(filesIn(folder), std::vector<std::string> { "label-1.png" });
    // When the folder is missing, the failure already names label-1.
    EXPECT_EQ(failureOf([&] { writePreviews(labels, folder + "/missing/label.png"); }),
        "Cannot create " + folder + "/missing/label-1.png");
}

} // namespace
} // namespace dotwren
