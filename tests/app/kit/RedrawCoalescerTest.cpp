/*
 * Tests RedrawCoalescer. Repeated requests made before the event loop runs collapse into one
 * callback, and that callback runs ahead of work posted with runOnMain after the first request. A
 * request made during the callback schedules one more run, and deleting the owner before the loop
 * runs means the callback never runs.
 */
#include "app/kit/RedrawCoalescer.h"
#include "core/base/MainQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace dotwren {
namespace {

TEST(RedrawCoalescerTest, ManyRequestsInOneTurnRedrawOnceBeforeLaterPostedWork)
{
    std::string order;
    QObject owner;
    RedrawCoalescer redraw(&owner, [&] { order += "redraw "; });
    redraw.request();
    redraw.request();
    // Posted between requests, yet the expected order puts "redraw" first, so the first request
    // already queued the single redraw.
    runOnMain([&] { order += "posted "; });
    redraw.request();
    EXPECT_TRUE(redraw.pending());
    EXPECT_EQ(order, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(order, "redraw posted ");
    EXPECT_FALSE(redraw.pending());
}

TEST(RedrawCoalescerTest, RequestDuringTheRedrawRunsAgainNextTurn)
{
    int redraws = 0;
    QObject owner;
    RedrawCoalescer* redraw = nullptr;
    redraw = new RedrawCoalescer(&owner, [&] {
        if (++redraws == 1)
            redraw->request();
    });
    redraw->request();
    // The first call runs the first redraw, which requests again; the second call runs that
    // repeat, so the count reaches two.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(redraws, 2);
}

TEST(RedrawCoalescerTest, NothingRunsOnceTheOwnerIsGone)
{
    int redraws = 0;
    auto* owner = new QObject;
    RedrawCoalescer* redraw = new RedrawCoalescer(owner, [&] { ++redraws; });
    redraw->request();
    // The owner goes before the event loop runs, so the queued redraw is dropped and the count
    // stays at zero.
    delete owner;
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws, 0);
}

} // namespace
} // namespace dotwren
