/*
 * Checks that runOnMain queues work for the Qt main thread's event loop. Work never runs inside
 * the posting call, runs in the order it was posted, and, when posted from another thread, runs on
 * the thread that owns QCoreApplication. test::processUntil turns the loop until its condition
 * holds and reports whether it did.
 */
#include "core/base/MainQueue.h"
#include "tests/support/MainLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace dotwren {
namespace {

TEST(MainQueueTest, WorkPostedOnTheMainThreadRunsInALaterTurn)
{
    std::vector<int> order;
    runOnMain([&] { order.push_back(1); });
    runOnMain([&] { order.push_back(2); });
    // Still empty: runOnMain queues the work even when called on the main thread.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(test::processUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
}

TEST(MainQueueTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    bool allOnMain = true;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            runOnMain([&, i] {
                allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
                order.push_back(i);
            });
    });
    poster.join();
    ASSERT_TRUE(test::processUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(allOnMain);
}

} // namespace
} // namespace dotwren
