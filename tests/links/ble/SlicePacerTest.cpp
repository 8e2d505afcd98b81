#include "links/ble/SlicePacer.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(SlicePacerTest, PausesAddUpToAtLeastAllButHalfAPause)
{
    const auto pause = std::chrono::milliseconds(2);
    SlicePacer pacer(pause);
    const auto start = std::chrono::steady_clock::now();
    for (int slice = 0; slice < 50; ++slice)
        pacer.pauseAfterSlice();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50 * pause - pause / 2);
}

TEST(SlicePacerTest, EachPauseIsAtLeastHalfItsLength)
{
    const auto pause = std::chrono::milliseconds(4);
    SlicePacer pacer(pause);
    for (int slice = 0; slice < 20; ++slice) {
        const auto start = std::chrono::steady_clock::now();
        pacer.pauseAfterSlice();
        EXPECT_GE(std::chrono::steady_clock::now() - start, pause / 2) << slice;
    }
}

} // namespace
} // namespace dotwren
