#include "core/base/Background.h"
#include "core/base/Guarded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dotwren {
namespace {

struct Worker {
    std::thread::id id;
    std::string name;
    int niceness = 0;
};

Worker thisWorker()
{
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return { std::this_thread::get_id(), name, ::getpriority(PRIO_PROCESS, id_t(::gettid())) };
}

// A plain value written by the work and read after the wait: under the thread sanitizer this fails
// unless the pool's hand-over orders the two.
TEST(BackgroundTest, WhatTheWorkWroteIsSeenAfterTheWait)
{
    std::vector<int> written(32, 0);
    for (size_t i = 0; i < written.size(); ++i)
        runInBackground("dotwren.test", [&written, i] { written[i] = int(i) + 1; });
    BackgroundLane lane("dotwren.lane");
    std::vector<int> laneWritten(32, 0);
    for (size_t i = 0; i < laneWritten.size(); ++i)
        lane.async([&laneWritten, i] { laneWritten[i] = int(i) + 1; });
    waitForBackgroundWork();
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i], int(i) + 1) << i;
        EXPECT_EQ(laneWritten[i], int(i) + 1) << i;
    }
}

// Each worker carries the name of what it runs (cut to the system's 15 characters) and the priority of
// its lane, and the main thread keeps its own.
TEST(BackgroundTest, WorkRunsNamedForItsPurposeAtItsPriority)
{
    const Worker main = thisWorker();
    struct Row {
        std::string purpose;
        BackgroundPriority priority;
        bool lane;
        std::string name;
        int niceness;
    };
    const Row rows[] = {
        { "dotwren.cups", BackgroundPriority::normal, false, "dotwren.cups", main.niceness },
        { "dotwren.intake", BackgroundPriority::normal, true, "dotwren.intake", main.niceness },
        { "dotwren.batch", BackgroundPriority::belowMain, true, "dotwren.batch",
            std::min(main.niceness + belowMainNiceness, 19) },
        { "dotwren.a-long-purpose", BackgroundPriority::belowMain, true, "dotwren.a-long-",
            std::min(main.niceness + belowMainNiceness, 19) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.purpose);
        std::promise<Worker> ran;
        const auto work = [&ran] { ran.set_value(thisWorker()); };
        BackgroundLane lane(row.purpose, 1, row.priority);
        if (row.lane)
            lane.async(work);
        else
            runInBackground(row.purpose, work);
        const Worker worker = ran.get_future().get();
        EXPECT_NE(worker.id, main.id);
        EXPECT_EQ(worker.name, row.name);
        EXPECT_EQ(worker.niceness, row.niceness);
    }
    EXPECT_EQ(thisWorker().niceness, main.niceness);
}

// Until the given number of pieces run at once, or for at most 30 s.
void awaitRunning(Guarded<std::pair<int, int>>& atOnce, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (atOnce.get().first < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A lane starts its work in the order given and runs no more of it at once than its width; a width of
// one keeps the order whole. Its first pieces wait for each other, so the width is reached.
TEST(BackgroundTest, ALaneStartsInOrderAndRunsAtMostItsWidthAtOnce)
{
    for (const int width : { 1, 2 }) {
        SCOPED_TRACE(width);
        Guarded<std::vector<int>> started;
        Guarded<std::pair<int, int>> atOnce; // running now, most seen
        BackgroundLane lane("dotwren.lane", width);
        for (int i = 0; i < 40; ++i)
            lane.async([&, i] {
                started.with([i](auto& order) { order.push_back(i); });
                atOnce.with([](auto& count) { count.second = std::max(count.second, ++count.first); });
                if (i < width)
                    awaitRunning(atOnce, width);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                atOnce.with([](auto& count) { --count.first; });
            });
        waitForBackgroundWork();
        const std::vector<int> order = started.get();
        ASSERT_EQ(order.size(), 40u);
        if (width == 1) {
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        }
        EXPECT_EQ(atOnce.get().second, width) << "at most, and at least once, the width at once";
    }
}

// Stopping drops what has not started (its captures are released) and returns only once the work under
// way has finished; work given afterwards never runs.
TEST(BackgroundTest, StoppingALaneDropsWhatWaitsAndWaitsForWhatRuns)
{
    std::promise<void> firstStarted;
    std::promise<void> dropped;
    Guarded<std::vector<int>> ran;
    BackgroundLane lane("dotwren.lane");
    lane.async([&, droppedSeen = dropped.get_future().share()] {
        firstStarted.set_value();
        // Bounded: a lane that never drops fails the test instead of hanging it.
        const bool wasDropped = droppedSeen.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        ran.with([wasDropped](auto& pieces) { pieces.push_back(wasDropped ? 1 : -1); });
    });
    firstStarted.get_future().wait();
    // The second piece's capture tells when the lane lets go of it.
    lane.async([&ran, witness = std::shared_ptr<void>(nullptr, [&dropped](void*) { dropped.set_value(); })] {
        ran.with([](auto& pieces) { pieces.push_back(2); });
    });
    for (int i = 3; i <= 5; ++i)
        lane.async([&ran, i] { ran.with([i](auto& pieces) { pieces.push_back(i); }); });
    lane.stop();
    EXPECT_EQ(ran.get(), std::vector<int> { 1 }) << "the first finished, after the others were dropped";
    lane.async([&ran] { ran.with([](auto& pieces) { pieces.push_back(6); }); });
    waitForBackgroundWork();
    EXPECT_EQ(ran.get(), std::vector<int> { 1 });
}

} // namespace
} // namespace dotwren
