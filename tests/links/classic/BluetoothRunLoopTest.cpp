/*
 * Checks the shared Bluetooth worker thread. shared returns the same object on each call. sync
 * runs a callable on one named thread other than the caller's and hands back its value or rethrows
 * its exception. runFor, called inside work, runs the thread's loop so Qt timers fire and sync
 * calls from other threads are served meanwhile.
 */
#include "links/classic/BluetoothRunLoop.h"
#include "core/base/UserError.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <thread>

namespace dotwren {
namespace {

std::string threadName()
{
    // The zeroed buffer leaves the name empty if reading it fails.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(BluetoothRunLoopTest, RunsWorkOnOneNamedThreadAndHandsBackItsResult)
{
    BluetoothRunLoop& worker = BluetoothRunLoop::shared();
    EXPECT_EQ(&worker, &BluetoothRunLoop::shared());
    EXPECT_FALSE(worker.isCurrent());
    const auto first = worker.sync([] { return std::make_pair(threadName(), std::this_thread::get_id()); });
    const auto second = worker.sync([] { return std::this_thread::get_id(); });
    EXPECT_EQ(first.first, "dotwren.classic");
    EXPECT_EQ(first.second, second);
    EXPECT_NE(first.second, std::this_thread::get_id());
    EXPECT_TRUE(worker.sync([&worker] { return worker.isCurrent(); }));
}

TEST(BluetoothRunLoopTest, ThrowsTheWorksErrorInTheCaller)
{
    try {
        BluetoothRunLoop::shared().sync([]() -> int { throw UserError::noResponse.withDetails("SDP 4"); });
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.title, UserError::noResponse.title);
        EXPECT_EQ(error.details, "SDP 4");
    }
}

TEST(BluetoothRunLoopTest, RunningTheLoopDeliversTimersAndWorkHandedOverMeanwhile)
{
    BluetoothRunLoop& worker = BluetoothRunLoop::shared();
    std::atomic<bool> waiting = false;
    std::atomic<bool> handedOver = false;
    // The other thread waits until the work below is running, so its sync can only finish if
    // runFor serves it while the first sync is still busy.
    std::thread other([&] {
        while (!waiting)
            std::this_thread::yield();
        worker.sync([&] { handedOver = true; });
    });
    const bool timerFired = worker.sync([&] {
        bool fired = false;
        QTimer::singleShot(1, [&fired] { fired = true; });
        waiting = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop ends once both the timer and the handed-over work have run, or after ten
        // seconds.
        while ((!fired || !handedOver) && std::chrono::steady_clock::now() < deadline)
            BluetoothRunLoop::runFor(std::chrono::milliseconds(5));
        return fired;
    });
    other.join();
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(handedOver);
}

} // namespace
} // namespace dotwren
