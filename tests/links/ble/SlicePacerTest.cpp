#include "links/ble/SlicePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dotwren {
namespace {

using namespace std::chrono_literals;
using Duration = SlicePacer::Duration;
using TimePoint = PacingClock::TimePoint;

// A clock that moves only when a write or a sleep moves it; every sleep wakes this much late.
struct ManualPacingClock {
    TimePoint now {};
    Duration overshoot {};
    int sleeps = 0;

    PacingClock clock()
    {
        return { [this] { return now; },
            [this](TimePoint until) {
                ++sleeps;
                now = std::max(now, until) + overshoot;
            } };
    }
};

// Sends slices that take the given times to write; gives back when each slice began, relative to
// the start, and the time after the last pause.
struct PacedSend {
    std::vector<Duration> starts;
    Duration end;
};

PacedSend sendPacedSlices(ManualPacingClock& time, Duration pause, const std::vector<Duration>& writes)
{
    const TimePoint start = time.now;
    SlicePacer pacer(pause, time.clock());
    PacedSend send;
    for (const Duration write : writes) {
        send.starts.push_back(time.now - start);
        time.now += write;
        pacer.pauseAfterSlice();
    }
    send.end = time.now - start;
    return send;
}

TEST(SlicePacerTest, KeepsThePaceWhateverTheWritesAndSleepsTake)
{
    struct Case {
        const char* name;
        Duration pause;
        Duration write;
        Duration overshoot;
    };
    const Case cases[] = {
        { "instant writes, exact sleeps", 8ms, 0ms, 0ms },
        { "writes take an eighth of the pause", 8ms, 1ms, 0ms },
        { "writes and late wake-ups", 8ms, 1ms, 2ms },
        { "short slices, wake-ups later than the pause is long", 888us, 300us, 700us },
        { "writes take all the pause", 5333us, 5333us, 0ms },
    };
    constexpr int slices = 40;
    for (const Case& c : cases) {
        ManualPacingClock time;
        time.overshoot = c.overshoot;
        const PacedSend send = sendPacedSlices(time, c.pause, std::vector<Duration>(slices, c.write));
        for (int slice = 0; slice < slices; ++slice)
            EXPECT_GE(send.starts[slice], slice * c.pause) << c.name << ", slice " << slice;
        EXPECT_GE(send.end, slices * c.pause) << c.name;
        EXPECT_LE(send.end, slices * c.pause + c.overshoot) << c.name;
    }
}

TEST(SlicePacerTest, AStalledWriteIsNotMadeUpByABurst)
{
    const Duration pause = 8ms;
    std::vector<Duration> writes(30, 1ms);
    writes[10] = 20 * pause;
    ManualPacingClock time;
    const PacedSend send = sendPacedSlices(time, pause, writes);
    for (size_t slice = 1; slice < send.starts.size(); ++slice)
        EXPECT_GE(send.starts[slice] - send.starts[slice - 1], pause) << "slice " << slice;
    // Right after the stall the pace is the limit again.
    EXPECT_EQ(send.starts[11], send.starts[10] + 20 * pause);
    EXPECT_EQ(send.starts[29] - send.starts[11], 18 * pause);
}

TEST(SlicePacerTest, NoPauseNeverSleeps)
{
    ManualPacingClock time;
    const PacedSend send = sendPacedSlices(time, Duration::zero(), std::vector<Duration>(10, 1ms));
    EXPECT_EQ(time.sleeps, 0);
    EXPECT_EQ(send.end, 10ms);
}

} // namespace
} // namespace dotwren
