#include "core/base/FileBytes.h"
#include "core/base/Failure.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {
namespace {

std::string failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Failure& failure) {
        return failure.description;
    }
    return "";
}

TEST(FileBytesTest, WrittenBytesReadBackWhole)
{
    const std::string path = test::makeTempDir("bytes") + "/job.bin";
    std::vector<std::uint8_t> bytes { 0x00, 0x0A, 0xFF, 0x0D, 0x00 };
    writeFileBytes(path, bytes);
    EXPECT_EQ(readFileBytes(path), bytes);
    writeFileBytes(path, std::vector<std::uint8_t> { 0x41 });
    EXPECT_EQ(readFileBytes(path), std::vector<std::uint8_t> { 0x41 });
}

// Bytes unlike any text, longer than many reads.
std::vector<std::uint8_t> patternedBytes(size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (size_t index = 0; index < count; ++index)
        bytes[index] = std::uint8_t(index * 7 + index / 251);
    return bytes;
}

TEST(FileBytesTest, ReadsALargeFileWhole)
{
    const std::string folder = test::makeTempDir("bytes");
    for (size_t size : { size_t(0), size_t(1), size_t(3 * 1024 * 1024 + 17) }) {
        const std::vector<std::uint8_t> bytes = patternedBytes(size);
        writeFileBytes(folder + "/scan.png", bytes);
        EXPECT_EQ(readFileBytes(folder + "/scan.png"), bytes) << size;
    }
}

// What the print window says of such a file, too.
const std::string special = ": it isn’t a document but a folder, a device or another special file.";

TEST(FileBytesTest, FailuresNameThePathAndWhy)
{
    const std::string folder = test::makeTempDir("bytes");
    EXPECT_EQ(failureOf([&] { readFileBytes(folder + "/missing.pdf"); }),
        "Cannot read " + folder + "/missing.pdf: there is no such file.");
    EXPECT_EQ(failureOf([&] { readFileBytes(folder); }), "Cannot read " + folder + special);
    EXPECT_EQ(failureOf([&] { writeFileBytes(folder + "/no/such/out.tspl", {}); }),
        "Cannot write " + folder + "/no/such/out.tspl");
    EXPECT_EQ(failureOf([&] { writeFileBytes(folder, {}); }), "Cannot write " + folder);
}

// Inputs that never end, or block until someone writes, are refused at once instead of read.
TEST(FileBytesTest, OnlyRegularFilesAreRead)
{
    // A regression would hang here for ever: the alarm ends the test program instead.
    alarm(60);
    const std::string folder = test::makeTempDir("bytes");
    const std::string fifo = folder + "/label.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeroLink = folder + "/zero.pdf";
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    for (const std::string& path : { fifo, std::string("/dev/zero"), zeroLink, std::string("/dev/null") })
        EXPECT_EQ(failureOf([&] { readFileBytes(path); }), "Cannot read " + path + special);

    // A link to a regular file is that file.
    const std::string file = folder + "/job.bin";
    writeFileBytes(file, std::vector<std::uint8_t> { 1, 2, 3 });
    std::filesystem::create_symlink(file, folder + "/link.bin");
    EXPECT_EQ(readFileBytes(folder + "/link.bin"), (std::vector<std::uint8_t> { 1, 2, 3 }));
    alarm(0);
}

} // namespace
} // namespace dotwren
