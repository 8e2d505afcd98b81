/*
 * Checks the status hub. A snapshot carries the current activity, last job, last error, whether
 * that error was seen, and an event. An update changes the snapshot at once, while observers are
 * called later from the main thread's event loop. processUntil and processFor run that loop so
 * queued observer calls can happen. Most tests build their own hub, so they share no observers;
 * the first test reads the shared one.
 */
#include "jobs/status/StatusCenter.h"
#include "tests/support/MainLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dotwren {
namespace {

using Kind = Activity::Kind;

// Dereferences the application instance, so a QCoreApplication must already exist.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Fresh only if nothing earlier in the process updated the shared hub. The address check shows
// shared() returns one object every time.
TEST(StatusCenterTest, AFreshHubIsIdleWithNothingRecorded)
{
    const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
    EXPECT_EQ(snapshot.activity, Activity::idle());
    EXPECT_EQ(snapshot.activity.kind(), Kind::idle);
    EXPECT_FALSE(snapshot.lastJob);
    EXPECT_FALSE(snapshot.lastError);
    EXPECT_FALSE(snapshot.errorSeen);
    EXPECT_FALSE(snapshot.event);
    EXPECT_FALSE(snapshot.busy());
    EXPECT_FALSE(snapshot.hasUnseenError());
    EXPECT_EQ(&StatusCenter::shared(), &StatusCenter::shared());
}

// Only idle counts as not busy; the payload of the other kinds plays no part.
TEST(StatusCenterTest, BusyUnlessIdle)
{
    const std::pair<Activity, bool> rows[] = {
        { Activity::idle(), false },
        { Activity::connecting(), true },
        { Activity::checking(), true },
        { Activity::preparing("label"), true },
        { Activity::printing(1, 2, 0), true },
    };
    for (const auto& [activity, busy] : rows) {
        StatusCenter::Snapshot snapshot;
        snapshot.activity = activity;
        EXPECT_EQ(snapshot.busy(), busy) << static_cast<int>(activity.kind());
    }
}

// All four combinations: an unseen error needs a last error with errorSeen false.
TEST(StatusCenterTest, UnseenErrorNeedsAnErrorNotYetSeen)
{
    const StatusCenter::LastError error { std::chrono::system_clock::now(), UserError::noResponse };
    const struct {
        bool hasError;
        bool seen;
        bool unseen;
    } rows[] = { { false, false, false }, { false, true, false }, { true, false, true }, { true, true, false } };
    for (const auto& row : rows) {
        StatusCenter::Snapshot snapshot;
        if (row.hasError)
            snapshot.lastError = error;
        snapshot.errorSeen = row.seen;
        EXPECT_EQ(snapshot.hasUnseenError(), row.unseen) << row.hasError << row.seen;
    }
}

// Printing rows change index, fraction and total one at a time, so each field is compared.
// preparing("") and printing(0,0,0) still differ from idle, so an empty payload never turns into
// idle. A default Activity equals idle.
TEST(StatusCenterTest, ActivitiesAreEqualWithTheSameKindAndPayload)
{
    const struct {
        Activity a;
        Activity b;
        bool equal;
    } rows[] = {
        { Activity::preparing("Invoice 12"), Activity::preparing("Invoice 12"), true },
        { Activity::preparing("Invoice 12"), Activity::preparing("Invoice 13"), false },
        { Activity::printing(2, 6, 0.5), Activity::printing(2, 6, 0.5), true },
        { Activity::printing(2, 6, 0.5), Activity::printing(2, 6, 0.75), false },
        { Activity::printing(2, 6, 0.5), Activity::printing(3, 6, 0.5), false },
        { Activity::printing(2, 6, 0.5), Activity::printing(2, 5, 0.5), false },
        { Activity::connecting(), Activity::connecting(), true },
        { Activity::connecting(), Activity::checking(), false },
        { Activity::idle(), Activity(), true },
        { Activity::preparing(""), Activity::idle(), false },
        { Activity::printing(0, 0, 0), Activity::idle(), false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.a == row.b, row.equal) << static_cast<int>(row.a.kind()) << " " << static_cast<int>(row.b.kind());
    const Activity printing = Activity::printing(3, 4, 0.25);
    EXPECT_EQ(printing.index(), 3);
    EXPECT_EQ(printing.total(), 4);
    // 0.25 is exact in binary, so comparing the double for equality is sound.
    EXPECT_EQ(printing.fraction(), 0.25);
    EXPECT_EQ(Activity::preparing("label").title(), "label");
}

TEST(StatusCenterTest, UpdateChangesTheSnapshotAtOnceAndObserversLater)
{
    StatusCenter hub;
    int calls = 0;
    Activity seen;
    hub.observe([&] {
        ++calls;
        seen = hub.snapshot().activity;
    });
    hub.update([](StatusCenter::Snapshot& s) { s.activity = Activity::connecting(); });
    EXPECT_EQ(hub.snapshot().activity, Activity::connecting());
    // Zero calls right after update shows the observer call was queued, not made inside update.
    EXPECT_EQ(calls, 0) << "observers ran inside update";
    ASSERT_TRUE(test::processUntil([&] { return calls == 1; }));
    EXPECT_EQ(seen, Activity::connecting());
    // Running the loop a while longer proves one update brought exactly one call.
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 1);
}

// Three updates times two observers gives six calls, each update calling a then b in registration
// order. The two empty updates count too.
TEST(StatusCenterTest, EveryUpdateCallsEveryObserverOnceInOrderEvenWhenNothingChanged)
{
    StatusCenter hub;
    std::vector<char> calls;
    hub.observe([&] { calls.push_back('a'); });
    hub.observe([&] { calls.push_back('b'); });
    hub.update([](StatusCenter::Snapshot&) {});
    hub.update([](StatusCenter::Snapshot& s) { s.event = "Printing cancelled"; });
    hub.update([](StatusCenter::Snapshot&) {});
    ASSERT_TRUE(test::processUntil([&] { return calls.size() == 6; }));
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, (std::vector<char> { 'a', 'b', 'a', 'b', 'a', 'b' }));
    EXPECT_EQ(hub.snapshot().event, "Printing cancelled");
}

TEST(StatusCenterTest, ObserverAddedAfterAnUpdateIsNotCalledByIt)
{
    StatusCenter hub;
    int early = 0;
    int late = 0;
    hub.observe([&] { ++early; });
    hub.update([](StatusCenter::Snapshot&) {});
    // Registered after the first update but before the loop ran: that update's queued call leaves
    // it out. The next update reaches both, so early becomes 2.
    hub.observe([&] { ++late; });
    ASSERT_TRUE(test::processUntil([&] { return early == 1; }));
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(late, 0);
    hub.update([](StatusCenter::Snapshot&) {});
    ASSERT_TRUE(test::processUntil([&] { return late == 1; }));
    EXPECT_EQ(early, 2);
}

TEST(StatusCenterTest, ObserversSeeTheLatestSnapshotInUpdateOrder)
{
    StatusCenter hub;
    std::vector<int> seen;
    hub.observe([&] { seen.push_back(hub.snapshot().activity.index()); });
    for (int i = 1; i <= 3; ++i)
        hub.update([i](StatusCenter::Snapshot& s) { s.activity = Activity::printing(i, 3, 0); });
    ASSERT_TRUE(test::processUntil([&] { return seen.size() == 3; }));
    // The blocks run after all three updates, so each reads the newest snapshot.
    EXPECT_EQ(seen, (std::vector<int> { 3, 3, 3 }));
}

// 8 threads times 500 updates gives 4000 increments of pages.
constexpr int threads = 8;
constexpr int perThread = 500;

TEST(StatusCenterTest, ConcurrentUpdatesLoseNothingAndObserversRunOnTheMainThread)
{
    StatusCenter hub;
    std::atomic<int> calls { 0 };
    std::atomic<bool> offMain { false };
    hub.observe([&] {
        if (!onMainThread())
            offMain = true;
        hub.snapshot();
        ++calls;
    });
    // Must come before the workers start, because each of them dereferences lastJob. It is also
    // the first of the counted updates.
    hub.update([](StatusCenter::Snapshot& s) { s.lastJob = StatusCenter::LastJob { {}, "count", 0 }; });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                hub.update([t, i](StatusCenter::Snapshot& s) {
                    s.lastJob->pages += 1;
                    s.activity = Activity::printing(i + 1, perThread, t);
                });
                // A read every 50th step mixes snapshot reads in with the writes from other
                // threads.
                if (i % 50 == 0)
                    hub.snapshot();
            }
        });
    // Observers registered while others update are kept too.
    std::atomic<int> lateCalls { 0 };
    hub.observe([&] { ++lateCalls; });
    for (std::thread& worker : workers)
        worker.join();
    // Runs after the late observer is surely registered, so it reaches that observer at least
    // once.
    hub.update([](StatusCenter::Snapshot&) {});
    EXPECT_EQ(hub.snapshot().lastJob->pages, threads * perThread);
    // 4000 worker updates plus the first and last update give 4002. The observer at 773 was
    // registered before all of them, so it runs once for each.
    const int updates = threads * perThread + 2;
    ASSERT_TRUE(test::processUntil([&] { return calls == updates; })) << calls;
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, updates);
    EXPECT_GE(lateCalls, 1);
    // The late observer joined partway through, so it sees anywhere from one update to all of
    // them.
    EXPECT_LE(lateCalls, updates);
    EXPECT_FALSE(offMain);
}

} // namespace
} // namespace dotwren
