#include "core/base/FileBytes.h"
#include "core/base/Failure.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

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
