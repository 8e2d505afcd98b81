/*
 * Tests Notifier, a shared instance that posts desktop notices and turns responses into Recovery
 * values, against recording fakes installed in place of the notification service and the
 * announcer. Tests set app mode and install a RecordingNotifications before calling
 * Notifier::shared(); outside app mode, or with a service reported as unavailable, nothing is
 * posted. A failure notice's category depends on whether a failed job is stored and on the error's
 * recovery. A notice is withdrawn once StatusCenter's last error clears. Responses may arrive on
 * any thread but reach onRecovery later, on the main thread. Announcements queue up and check for
 * a screen reader off the main thread.
 */
#include "jobs/notices/Notifier.h"
#include "jobs/status/AdapterPowerWatch.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/MainLoop.h"
#include "tests/support/RecordingAnnouncer.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/StderrCapture.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace dotwren {
namespace {

using test::RecordingAnnouncer;
using test::RecordingNotifications;

// Installs a new recorder on each call, so a test does not see notices or categories recorded
// earlier; available=false models a service that is not running.
std::shared_ptr<RecordingNotifications> installNotifications(bool available = true)
{
    auto notifications = std::make_shared<RecordingNotifications>(available);
    Notifications::install(notifications);
    return notifications;
}

// The stored content is just four bytes; postFailure only needs a stored job to exist.
void storeAFailedJob()
{
    setLastFailedJob(FailedJob { PrintContent::document({ '%', 'P', 'D', 'F' }), Options(), "label" });
}

// Flattens each action to identifier=title, so that a category's buttons compare as one ordered
// vector.
std::vector<std::string> actionIdentifiers(const NoticeCategory& category)
{
    std::vector<std::string> identifiers;
    for (const NoticeAction& action : category.actions)
        identifiers.push_back(action.identifier + "=" + action.title);
    return identifiers;
}

TEST(NotifierTest, SetUpRegistersTheTwoCategoriesAndListens)
{
    setAppMode(true);
    auto notifications = installNotifications();
    Notifier::shared().setUp();
    const std::vector<NoticeCategory> categories = notifications->categories();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].identifier, "failure");
    EXPECT_EQ(actionIdentifiers(categories[0]), (std::vector<std::string> { "retry=Try Again", "fix=Troubleshoot…" }));
    EXPECT_EQ(categories[1].identifier, "problem");
    EXPECT_EQ(actionIdentifiers(categories[1]), (std::vector<std::string> { "fix=Troubleshoot…" }));
    // respond returns true only once setUp has made Notifier listen; the test run outside app mode
    // gets false.
    EXPECT_TRUE(notifications->respond({ "default", {} }));
}

TEST(NotifierTest, AFailureOffersTryAgainOnlyForAStoredJobWhoseRecoveryIsTryAgain)
{
    setAppMode(true);
    auto notifications = installNotifications();
    // Only a stored job whose error recovers by Try Again gets the failure category. A stored job
    // with another recovery, such as Bluetooth off, or no stored job at all, gets problem, which
    // offers only Troubleshoot.
    const struct {
        bool jobStored;
        UserError error;
        const char* title;
        const char* category;
    } rows[] = {
        { true, UserError::printerNotFound, "Label didn’t print: printer not found", "failure" },
        { false, UserError::printerNotFound, "Label didn’t print: printer not found", "problem" },
        { true, UserError::noResponse, UserError::noResponse.title.c_str(), "failure" },
        { true, UserError::bluetoothOff, "Bluetooth is off", "problem" },
        { false, UserError::needsSetup, UserError::needsSetup.title.c_str(), "problem" },
        // Details never reach the notice; the title is matched as a title.
        { true, UserError::printerNotFound.withDetails("scan ended"), "Label didn’t print: printer not found",
            "failure" },
    };
    for (const auto& row : rows) {
        // Clears the stored job before each row, so one row's job cannot change the next row's
        // category.
        setLastFailedJob(std::nullopt);
        if (row.jobStored)
            storeAFailedJob();
        Notifier::shared().postFailure(row.error, "Invoice");
    }
    const std::vector<NoticeRequest> notices = notifications->notices();
    ASSERT_EQ(notices.size(), std::size(rows));
    for (size_t i = 0; i < notices.size(); ++i) {
        SCOPED_TRACE(rows[i].error.title);
        // Whatever the category, every failure notice has the identifier failure, which is also
        // the identifier later withdrawn.
        EXPECT_EQ(notices[i].identifier, "failure");
        EXPECT_EQ(notices[i].title, rows[i].title);
        EXPECT_EQ(notices[i].body, rows[i].error.message);
        EXPECT_TRUE(notices[i].sound);
        EXPECT_EQ(notices[i].category, rows[i].category);
        // The recovery travels in userInfo, so that recoveryFor can map a later response back
        // without the original error.
        EXPECT_EQ(notices[i].userInfo,
            (std::map<std::string, std::string> { { "recovery", rows[i].error.recovery.rawValue() } }));
    }
}

// Sets the last error, dated now, or clears it when given nullopt; the change goes through
// StatusCenter::update so that watchers see it.
void setLastError(std::optional<UserError> error)
{
    StatusCenter::shared().update([&](StatusCenter::Snapshot& status) {
        status.lastError = error ? std::optional(StatusCenter::LastError { std::chrono::system_clock::now(), *error })
                                 : std::nullopt;
    });
}

// A failure notice lives as long as the last error it shows: when that clears, everywhere at once, a
// server that keeps notices withdraws it too. A notice of no last error, or of one that stays, stays.
TEST(NotifierTest, AFailureNoticeIsWithdrawnWhenItsLastErrorClears)
{
    setAppMode(true);
    auto notifications = installNotifications();
    Notifier::shared().setUp();
    struct Row {
        const char* what;
        std::optional<UserError> recorded;
        std::function<void()> change;
        bool withdrawn;
    };
    // A newer error replacing the shown one counts as a clear. A change to the event alone, with
    // the error untouched, keeps the notice.
    const Row rows[] = {
        { "Bluetooth came back on", UserError::bluetoothOff, [] { clearBluetoothOffError(); }, true },
        { "the print window's notice was dismissed", UserError::noResponse, [] { setLastError(std::nullopt); }, true },
        { "a newer error took its place", UserError::noResponse, [] { setLastError(UserError::stalled); }, true },
        { "only the activity changed", UserError::bluetoothOff,
            [] { StatusCenter::shared().update([](StatusCenter::Snapshot& status) { status.event = "Checked"; }); },
            false },
        { "a notice of no last error", std::nullopt, [] { setLastError(std::nullopt); }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The error is recorded, and the loop run, before posting, so the notice belongs to this
        // error.
        setLastError(row.recorded);
        test::processFor(std::chrono::milliseconds(20));
        // Removals are counted from this baseline because the recorder keeps those of earlier
        // rows.
        const std::size_t before = notifications->removed().size();
        // A row with no recorded error still posts a failure, using printerNotFound, to show that
        // such a notice is not withdrawn.
        Notifier::shared().postFailure(row.recorded.value_or(UserError::printerNotFound), "label");
        row.change();
        // Withdrawal is checked only after the event loop has run for a while, since the
        // StatusCenter change is not expected to act synchronously.
        test::processFor(std::chrono::milliseconds(50));
        EXPECT_EQ(notifications->removed().size() - before, row.withdrawn ? 1u : 0u);
        if (row.withdrawn) {
            EXPECT_EQ(notifications->removed().back(), "failure");
        }
    }
    // Leaves the shared last error cleared and app mode off for later tests.
    setLastError(std::nullopt);
    setAppMode(false);
}

TEST(NotifierTest, AnInformationNoticeIsQuiet)
{
    setAppMode(true);
    auto notifications = installNotifications();
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    const std::vector<NoticeRequest> notices = notifications->notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].identifier, "info");
    EXPECT_EQ(notices[0].title, "Printer connected");
    EXPECT_EQ(notices[0].body, "ITPP130B answered.");
    EXPECT_FALSE(notices[0].sound);
    // category is optional; an info notice has none, so it has no action buttons.
    EXPECT_FALSE(notices[0].category);
    EXPECT_TRUE(notices[0].userInfo.empty());
}

// Calls each posting entry point once, so that a test can check none of them reaches the service
// or the log.
void postEverything()
{
    storeAFailedJob();
    Notifier::shared().setUp();
    Notifier::shared().requestAuthorization();
    Notifier::shared().postFailure(UserError::printerNotFound, "label");
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
}

TEST(NotifierTest, NothingIsPostedOutsideAppMode)
{
    auto notifications = installNotifications();
    test::StderrCapture log;
    postEverything();
    // Staying silent includes logging nothing: captured stderr must be empty.
    EXPECT_EQ(log.finish(), "");
    EXPECT_TRUE(notifications->notices().empty());
    EXPECT_TRUE(notifications->categories().empty());
    EXPECT_EQ(notifications->authorizationRequests(), 0);
    // setUp did not start listening outside app mode, so respond reports that nothing handled the
    // response.
    EXPECT_FALSE(notifications->respond({ "retry", {} }));
}

TEST(NotifierTest, NothingIsPostedWithoutANotificationService)
{
    setAppMode(true);
    auto notifications = installNotifications(false);
    test::StderrCapture log;
    postEverything();
    EXPECT_EQ(log.finish(), "");
    EXPECT_TRUE(notifications->notices().empty());
    EXPECT_EQ(notifications->authorizationRequests(), 0);
    // Ready for a service that starts later.
    EXPECT_EQ(notifications->categories().size(), 2u);
    EXPECT_TRUE(notifications->respond({ "retry", {} }));
}

TEST(NotifierTest, WithNothingInstalledNothingIsPosted)
{
    setAppMode(true);
    test::StderrCapture log;
    postEverything();
    EXPECT_EQ(log.finish(), "");
}

TEST(NotifierTest, AuthorizationIsLoggedWithTheError)
{
    setAppMode(true);
    auto notifications = installNotifications();
    const struct {
        bool granted;
        std::optional<std::string> error;
        const char* line;
    } rows[] = {
        { true, std::nullopt, "Notifications allowed\n" },
        { false, std::nullopt, "Notifications not allowed\n" },
        { false, "The name is not activatable", "Notifications not allowed: The name is not activatable\n" },
    };
    for (const auto& row : rows) {
        // The fake answers the next authorization request with this result; Notifier is expected
        // to log it on stderr.
        notifications->answerAuthorization(row.granted, row.error);
        test::StderrCapture log;
        Notifier::shared().requestAuthorization();
        const std::string text = log.finish();
        // The first 22 characters are the log line's prefix, skipped so that only the message and
        // its newline are compared. The size check keeps substr(22) from throwing on shorter
        // output.
        ASSERT_GT(text.size(), 22u) << text;
        EXPECT_EQ(text.substr(22), row.line);
    }
}

TEST(NotifierTest, ResponsesMapToRecoveries)
{
    // retry always gives tryAgain. fix uses the stored recovery, except that tryAgain, none, a
    // missing value or an unknown value become runSetup. default uses the stored value, falling
    // back to none. An unknown action with runSetup stored gives runSetup.
    const struct {
        const char* action;
        std::optional<std::string> stored;
        Recovery expected;
    } rows[] = {
        { "retry", "tryAgain", Recovery::tryAgain },
        { "retry", std::nullopt, Recovery::tryAgain },
        { "retry", "openBluetoothSettings", Recovery::tryAgain },
        { "fix", "tryAgain", Recovery::runSetup },
        { "fix", "none", Recovery::runSetup },
        { "fix", std::nullopt, Recovery::runSetup },
        { "fix", "openBluetoothSettings", Recovery::openBluetoothSettings },
        { "fix", "openPrivacySettings", Recovery::openPrivacySettings },
        { "fix", "changePrinter", Recovery::changePrinter },
        { "default", "tryAgain", Recovery::tryAgain },
        { "default", "openBluetoothSettings", Recovery::openBluetoothSettings },
        { "default", std::nullopt, Recovery::none },
        { "default", "no such recovery", Recovery::none },
        { "fix", "no such recovery", Recovery::runSetup },
        { "something else", "runSetup", Recovery::runSetup },
    };
    for (const auto& row : rows) {
        NoticeResponse response { row.action, {} };
        if (row.stored)
            response.userInfo["recovery"] = *row.stored;
        // recoveryFor is static and needs neither app mode nor an installed service.
        EXPECT_EQ(Notifier::recoveryFor(response), row.expected) << row.action << " " << row.stored.value_or("-");
    }
}

TEST(NotifierTest, TheRecoveryReachesOnRecoveryLaterOnTheMainThread)
{
    setAppMode(true);
    auto notifications = installNotifications();
    Notifier::shared().setUp();
    std::vector<Recovery> received;
    bool onMain = true;
    // Records on each call whether it ran on the application's thread; a single call from another
    // thread makes onMain false for good.
    Notifier::shared().onRecovery = [&](Recovery recovery) {
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        received.push_back(recovery);
    };
    // Services answer on threads of their own.
    std::thread service([&] {
        // Two responses from a worker thread, then one from this thread after join; all three must
        // arrive in that order.
        notifications->respond({ "fix", { { "recovery", "openBluetoothSettings" } } });
        notifications->respond({ "retry", { { "recovery", "tryAgain" } } });
    });
    service.join();
    notifications->respond({ "default", {} });
    // Nothing is delivered synchronously, not even the response made on the main thread: delivery
    // waits for the event loop.
    EXPECT_TRUE(received.empty());
    // processUntil runs the loop until all three have arrived or it gives up; the ASSERT ends the
    // test if they never arrive.
    ASSERT_TRUE(test::processUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(
        received, (std::vector<Recovery> { Recovery::openBluetoothSettings, Recovery::tryAgain, Recovery::none }));
    EXPECT_TRUE(onMain);
}

TEST(NotifierTest, AResponseWithoutOnRecoveryIsDropped)
{
    setAppMode(true);
    auto notifications = installNotifications();
    Notifier::shared().setUp();
    notifications->respond({ "retry", {} });
    test::processFor(std::chrono::milliseconds(50));
    int calls = 0;
    // A response that arrived while no handler was set is not replayed once one is set, even after
    // the loop runs again.
    Notifier::shared().onRecovery = [&](Recovery) { ++calls; };
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);
}

TEST(NotifierTest, AnnouncementsAreSpokenOffTheMainThreadInOrderInAppModeWithAScreenReader)
{
    setAppMode(true);
    auto announcer = std::make_shared<RecordingAnnouncer>(true);
    Announcer::install(announcer);
    test::StderrCapture log;
    // The first announcement comes from another thread and the next eleven from this one; all
    // twelve must be spoken in exactly this order.
    std::vector<std::string> said { "Label printed" };
    std::thread([] { announce("Label printed"); }).join();
    for (int labels = 2; labels <= 12; ++labels) {
        said.push_back(std::to_string(labels) + " labels printed");
        announce(said.back());
    }
    ASSERT_TRUE(test::processUntil([&] { return announcer->spoken().size() == said.size(); }));
    EXPECT_EQ(announcer->spoken(), said);
    // Asking for the screen reader may wait on the session bus: never where the window is drawn.
    const std::vector<std::thread::id> askedFrom = announcer->askedFrom();
    ASSERT_EQ(askedFrom.size(), said.size());
    // askedFrom has one entry per announcement, and none may be the test's own thread, which runs
    // the main loop.
    for (const std::thread::id thread : askedFrom)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(log.finish(), "");
}

TEST(NotifierTest, NothingIsAnnouncedWithoutAScreenReader)
{
    setAppMode(true);
    auto announcer = std::make_shared<RecordingAnnouncer>(false);
    Announcer::install(announcer);
    announce("Label printed");
    // Waits until the announcer has been asked once, then runs the loop a while longer so that any
    // late speech would show.
    ASSERT_TRUE(test::processUntil([&] { return announcer->questions() == 1; }));
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(announcer->spoken().empty());
}

TEST(NotifierTest, NothingIsAnnouncedOutsideAppMode)
{
    auto announcer = std::make_shared<RecordingAnnouncer>(true);
    Announcer::install(announcer);
    announce("Label printed");
    test::processFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(announcer->spoken().empty());
    // Outside app mode the announcer is not even asked whether a screen reader is running.
    EXPECT_EQ(announcer->questions(), 0);
}

} // namespace
} // namespace dotwren
