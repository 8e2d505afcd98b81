#include "core/base/WorkQueue.h"
#include "core/base/Guarded.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace dotwren {
namespace {

// A plain value written by the work and read by the giver after the wait: under the thread sanitizer
// this fails unless the queue's hand-over orders the two.
TEST(WorkQueueTest, WhatTheWorkWroteIsSeenAfterWaitingUntilIdle)
{
    WorkQueue queue(4);
    std::vector<int> written(64, 0);
    for (size_t i = 0; i < written.size(); ++i)
        queue.async([&written, i] { written[i] = static_cast<int>(i) + 1; });
    queue.waitUntilIdle();
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], static_cast<int>(i) + 1) << i;
}

// Each piece of work runs once, on no more workers than the limit (none at all is taken as one).
TEST(WorkQueueTest, RunsEveryPieceOnceOnAtMostTheLimitOfWorkers)
{
    struct Row {
        std::size_t limit;
        std::size_t mostWorkers;
    };
    for (const Row& row : { Row { 0, 1 }, Row { 1, 1 }, Row { 3, 3 } }) {
        WorkQueue queue(row.limit);
        Guarded<std::multiset<int>> ran;
        Guarded<std::set<std::thread::id>> workers;
        for (int i = 0; i < 100; ++i)
            queue.async([&, i] {
                ran.with([i](auto& pieces) { pieces.insert(i); });
                workers.with([](auto& ids) { ids.insert(std::this_thread::get_id()); });
            });
        queue.waitUntilIdle();
        const std::multiset<int> pieces = ran.get();
        EXPECT_EQ(pieces.size(), 100u) << "limit " << row.limit;
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(pieces.count(i), 1u) << "limit " << row.limit << " piece " << i;
        EXPECT_LE(workers.get().size(), row.mostWorkers) << "limit " << row.limit;
        EXPECT_FALSE(workers.get().contains(std::this_thread::get_id()));
    }
}

// Work that waits for later work finishes only if a second worker starts beside the busy one.
TEST(WorkQueueTest, StartsAnotherWorkerWhileOneIsBusy)
{
    // Made before the queue, which runs the work still waiting when it goes.
    std::promise<void> second;
    std::promise<bool> first;
    WorkQueue queue(2);
    queue.async([&] {
        // A bounded wait: without a second worker the test fails here instead of hanging.
        first.set_value(second.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    });
    queue.async([&] { second.set_value(); });
    EXPECT_TRUE(first.get_future().get()) << "the second piece of work did not run while the first waited";
}

TEST(WorkQueueTest, DestroyingTheQueueRunsTheWorkAlreadyGiven)
{
    Guarded<int> done(0);
    std::promise<void> release;
    {
        WorkQueue queue(1);
        queue.async([future = release.get_future().share()] { future.wait(); });
        for (int i = 0; i < 20; ++i)
            queue.async([&done] { done.with([](int& count) { ++count; }); });
        release.set_value();
    }
    EXPECT_EQ(done.get(), 20);
}

} // namespace
} // namespace dotwren
