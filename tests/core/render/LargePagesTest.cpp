/*
 * Checks LargePageBlock, an owning block of memory rounded up to whole 2 MiB pages and aligned to
 * them, and CanvasMemory, which hands out pixel buffers. Linux files under /sys and /proc show
 * whether transparent huge pages are enabled and how much of a mapping they back, and one test
 * skips where they are switched off. Other tests cover zero fill, rounding, ownership after a
 * move, and buffer reuse unless a larger canvas asks.
 */
#include "core/render/LargePages.h"
#include "core/render/GreyCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace dotwren {
namespace {

constexpr size_t largePageBytes = size_t(2) << 20;

bool largePagesSwitchedOff()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    std::getline(file, setting);
    // An unreadable file reads as an empty setting and counts as off; otherwise the bracketed word
    // is the active choice.
    return setting.empty() || setting.find("[never]") != std::string::npos;
}

// The AnonHugePages line of the mapping in /proc/self/smaps that holds the address, in kB.
long largePageKBAt(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    // Each header line "start-end ..." in hex opens a new mapping, and the AnonHugePages line
    // after it belongs to that mapping; -1 means no such line was found.
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= wanted && wanted < to;
            continue;
        }
        if (inside && line.starts_with("AnonHugePages:"))
            return std::stol(line.substr(std::strlen("AnonHugePages:")));
    }
    return -1;
}

TEST(LargePagesTest, BlocksAreWholeAlignedLargePagesOfZeroes)
{
    const size_t sizes[] = { 1, 853'600, largePageBytes, largePageBytes + 1, 6'828'800 };
    for (const size_t bytes : sizes) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        const LargePageBlock block(bytes);
        ASSERT_NE(block.data(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % largePageBytes, 0u);
        EXPECT_GE(block.size(), bytes);
        EXPECT_EQ(block.size() % largePageBytes, 0u);
        // The size is rounded up to the next whole large page: 1 byte and 853,600 bytes both give
        // 2,097,152, and 2 MiB + 1 gives 4 MiB.
        EXPECT_LT(block.size() - bytes, largePageBytes);
        auto* bytesOf = static_cast<std::uint8_t*>(block.data());
        EXPECT_EQ(bytesOf[0], 0);
        EXPECT_EQ(bytesOf[block.size() - 1], 0);
        // Writing the first and last bytes checks that the whole rounded size is mapped and
        // writable.
        bytesOf[0] = 1;
        bytesOf[block.size() - 1] = 1;
    }
}

TEST(LargePagesTest, TheSystemBacksABlockWithLargePages)
{
    if (largePagesSwitchedOff())
        GTEST_SKIP() << "this system has transparent huge pages switched off";
    const LargePageBlock block(3 * largePageBytes);
    // Writing every byte makes the system actually back the pages before smaps is read.
    std::memset(block.data(), 0xFF, block.size());
    EXPECT_GE(largePageKBAt(block.data()), long(largePageBytes / 1024));
}

TEST(LargePagesTest, AMovedBlockHasOneOwner)
{
    LargePageBlock first(1);
    void* const data = first.data();
    LargePageBlock second(std::move(first));
    EXPECT_EQ(second.data(), data);
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0u);
    // Assigning an empty block releases what it held.
    second = {};
    EXPECT_EQ(second.data(), nullptr);
}

TEST(LargePagesTest, CanvasMemoryGrowsOnlyForALargerCanvas)
{
    CanvasMemory memory;
    // Sizes are counted in 32-bit pixels. A request no larger than the current buffer returns the
    // same pointer, and a larger one replaces the buffer.
    std::uint32_t* const first = memory.pixels(1000 * 200);
    EXPECT_EQ(memory.pixels(1000 * 100), first);
    EXPECT_EQ(memory.pixels(1000 * 200), first);
    std::uint32_t* const larger = memory.pixels(1600 * 1600);
    ASSERT_NE(larger, nullptr);
    // Writing the last pixel checks the larger buffer's full size; later smaller requests keep it
    // and do not shrink.
    larger[1600 * 1600 - 1] = 0xFFFFFF;
    EXPECT_EQ(memory.pixels(1000 * 200), larger);
}

} // namespace
} // namespace dotwren
