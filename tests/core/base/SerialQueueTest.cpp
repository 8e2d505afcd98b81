/*
 * Tests SerialQueue. async blocks run one at a time, in submission order, on a thread named after
 * the label. sync waits behind earlier work and returns its block's value or rethrows its
 * exception. Qt objects with context() as their context get their events on the queue's thread,
 * and destroying the queue runs the work already submitted. Plain vectors touched only inside
 * blocks need no lock, because the queue runs blocks one at a time and sync hands the result back
 * to the test.
 */
#include "core/base/SerialQueue.h"
#include "core/base/UserError.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <vector>

namespace dotwren {
namespace {

std::string currentThreadName()
{
    // Linux limits thread names to 16 bytes with the NUL, so a 32-byte buffer holds any name.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(SerialQueueTest, RunsWorkInSubmissionOrderOneAtATime)
{
    SerialQueue queue("dotwren.test");
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 200; ++i)
        queue.async([&, i] {
            // A nonzero value before the increment means another block was still running.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            // Every twentieth block sleeps, widening the window in which an overlap would show.
            if (i % 20 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            order.push_back(i);
            running.fetch_sub(1);
        });
    // sync waits behind everything submitted before it.
    const std::vector<int> seen = queue.sync([&] { return order; });
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueueTest, WorkFromSeveralThreadsKeepsEachThreadsOrder)
{
    SerialQueue queue("dotwren.test");
    std::vector<std::pair<int, int>> order;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                queue.async([&, t, i] { order.emplace_back(t, i); });
        });
    for (std::thread& thread : threads)
        thread.join();
    const auto seen = queue.sync([&] { return order; });
    ASSERT_EQ(seen.size(), 400u);
    // next[t] is the index expected next from thread t. Threads may interleave, but each thread's
    // own blocks must stay in order.
    int next[4] = {};
    for (const auto& [t, i] : seen)
        EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST(SerialQueueTest, SyncReturnsTheValueAndRethrowsTheError)
{
    SerialQueue queue("dotwren.test");
    EXPECT_EQ(queue.sync([] { return std::string("labels: 3"); }), "labels: 3");

    int ran = 0;
    queue.sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    try {
        // The error is thrown on the queue's thread; sync must deliver it to the caller as the
        // same UserError with its details.
        queue.sync([]() -> int { throw UserError::printerNotFound.withDetails("scan ended"); });
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.title, UserError::printerNotFound.title);
        EXPECT_EQ(error.details, "scan ended");
    }
    // The queue goes on after a failed block.
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueueTest, WorkRunsOnAThreadNamedAfterTheLabel)
{
    SerialQueue queue("dotwren.jobs");
    EXPECT_EQ(queue.label(), "dotwren.jobs");
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
    EXPECT_EQ(queue.sync([] { return currentThreadName(); }), "dotwren.jobs");
    EXPECT_NE(queue.sync([] { return std::this_thread::get_id(); }), std::this_thread::get_id());
}

TEST(SerialQueueTest, QtObjectsMadeOnTheQueueGetTheirEventsThere)
{
    SerialQueue queue("dotwren.test");
    EXPECT_TRUE(queue.sync([&] { return queue.context()->thread() == QThread::currentThread(); }));
    std::atomic<bool> fired { false };
    std::atomic<bool> onQueue { false };
    queue.sync([&] {
        // With queue.context() as its context, the timer's function is delivered on the queue's
        // thread.
        QTimer::singleShot(1, queue.context(), [&] {
            onQueue = queue.isCurrent();
            fired = true;
        });
    });
    // A ten-second limit makes a missing event fail the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fired && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(onQueue);
}

TEST(SerialQueueTest, DestructionRunsTheWorkAlreadySubmitted)
{
    std::atomic<int> ran { 0 };
    {
        SerialQueue queue("dotwren.test");
        for (int i = 0; i < 50; ++i)
            queue.async([&] {
                // The sleep keeps most blocks still queued when the destructor runs, so the count
                // shows the destructor waited for them.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++ran;
            });
    }
    EXPECT_EQ(ran, 50);
}

} // namespace
} // namespace dotwren
