#include "core/base/FileBytes.h"
#include "core/base/Failure.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <thread>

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

// Bytes unlike any text, longer than one read of a pipe.
std::vector<std::uint8_t> patternedBytes(size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (size_t index = 0; index < count; ++index)
        bytes[index] = std::uint8_t(index * 7 + index / 251);
    return bytes;
}

TEST(FileBytesTest, ReadsFilesWithAndWithoutAKnownSize)
{
    const std::string folder = test::makeTempDir("bytes");
    const std::vector<std::uint8_t> bytes = patternedBytes(3 * 1024 * 1024 + 17);

    writeFileBytes(folder + "/scan.png", bytes);
    EXPECT_EQ(readFileBytes(folder + "/scan.png"), bytes);

    // A pipe, as a shell's process substitution hands the command line one.
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { writeFileBytes(pipe, bytes); });
    const std::vector<std::uint8_t> piped = readFileBytes(pipe);
    writer.join();
    EXPECT_EQ(piped, bytes);
}

TEST(FileBytesTest, FailuresNameThePath)
{
    const std::string folder = test::makeTempDir("bytes");
    EXPECT_EQ(failureOf([&] { readFileBytes(folder + "/missing.pdf"); }), "Cannot read " + folder + "/missing.pdf");
    EXPECT_EQ(failureOf([&] { readFileBytes(folder); }), "Cannot read " + folder);
    EXPECT_EQ(failureOf([&] { writeFileBytes(folder + "/no/such/out.tspl", {}); }),
        "Cannot write " + folder + "/no/such/out.tspl");
    EXPECT_EQ(failureOf([&] { writeFileBytes(folder, {}); }), "Cannot write " + folder);
}

} // namespace
} // namespace dotwren
