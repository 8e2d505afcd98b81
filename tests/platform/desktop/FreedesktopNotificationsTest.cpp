/*
 * Checks Notifier's freedesktop notifications over a private D-Bus, where FakeNotificationService
 * answers as the notification server. The fixture installs the Linux platform, sets app mode and
 * sets up Notifier. It records each Recovery passed to onRecovery and whether every one came on
 * the main thread. Tests post failures and infos, read the server's Notify calls in order through
 * nextNotice, and click through the server's ActionInvoked signals with click. Further suites
 * start the service before or after Notifier, restart it, or leave it out.
 */
#include "jobs/notices/Notifier.h"
#include "jobs/status/AdapterPowerWatch.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"
#include "platform/LinuxPlatform.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StderrCapture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using test::FakeNotificationService;

// The actions are a flat list of key and label pairs; the "default" click carries the same label
// as "retry".
const QStringList failureActions { "retry", "Try Again", "fix", "Troubleshoot…", "default", "Try Again" };
// This list has no retry pair, and its default click is labelled with the settings action.
const QStringList bluetoothOffActions { "fix", "Troubleshoot…", "default", "Open Bluetooth Settings…" };
// Info notices carry no actions at all.
const QStringList noticeOnlyActions {};

void storeAFailedJob()
{
    // Tests call this before postFailure so that a last failed job exists.
    setLastFailedJob(FailedJob { PrintContent::document({ '%', 'P', 'D', 'F' }), Options(), "label" });
}

// The desktop application's start: the Linux services installed, app mode, notices set up.
class FreedesktopNotificationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        installLinuxPlatform();
        setAppMode(true);
        Notifier::shared().setUp();
        // Once any recovery arrives off the main thread, m_onMain stays false;
        // ClicksReachOnRecoveryOnTheMainThread checks it at its end.
        Notifier::shared().onRecovery = [this](Recovery recovery) {
            m_onMain = m_onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            m_received.push_back(recovery);
        };
    }

    // The next Notify call after those already looked at, which may have come before the test asks.
    FakeNotificationService::Notify nextNotice()
    {
        // Throwing fails the test rather than letting it index past the calls received.
        if (!m_server.waitForNotices(m_seen + 1))
            throw std::runtime_error("no Notify call arrived");
        // m_seen advances, so every call is returned once: after two calls to nextNotice, the next
        // one waits for a third Notify.
        return m_server.notices()[m_seen++];
    }

    Recovery click(std::uint32_t id, const QString& action)
    {
        // The size m_received must reach once this click lands: with 2 recoveries already in, it
        // waits for 3 and returns m_received[2].
        const size_t count = m_received.size() + 1;
        m_server.invokeAction(id, action);
        if (!test::processUntil([&] { return m_received.size() >= count; }))
            throw std::runtime_error("the click did not arrive");
        return m_received[count - 1];
    }

    // Members start in declaration order, so the bus exists before the server connects to its
    // address.
    test::PrivateBus m_bus;
    FakeNotificationService m_server { m_bus.address() };
    size_t m_seen = 0;
    std::vector<Recovery> m_received;
    bool m_onMain = true;
};

TEST_F(FreedesktopNotificationsTest, NoticesCarryTheirCategorysButtonsAndReplaceTheLastOfTheirKind)
{
    storeAFailedJob();
    Notifier::shared().postFailure(UserError::printerNotFound, "Invoice");
    const auto first = nextNotice();
    EXPECT_EQ(first.appName, "Dotwren");
    // A first notice replaces nothing; expireTimeout -1 is checked below as well.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, "Label didn’t print: printer not found");
    EXPECT_EQ(first.body, QString::fromStdString(UserError::printerNotFound.message));
    EXPECT_EQ(first.actions, failureActions);
    EXPECT_EQ(first.hints, (QVariantMap { { "sound-name", "message-new-instant" } }));
    EXPECT_EQ(first.expireTimeout, -1);

    // With no stored failed job, the bluetoothOff notice is expected without a retry pair.
    setLastFailedJob(std::nullopt);
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    const auto second = nextNotice();
    // A failure replaces the previous failure notice.
    EXPECT_EQ(second.replacesId, first.id);
    EXPECT_EQ(second.summary, "Bluetooth is off");
    EXPECT_EQ(second.actions, bluetoothOffActions);

    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    const auto info = nextNotice();
    // Infos are a kind of their own: this one does not replace the failure.
    EXPECT_EQ(info.replacesId, 0u);
    EXPECT_EQ(info.summary, "Printer connected");
    EXPECT_EQ(info.body, "ITPP130B answered.");
    EXPECT_EQ(info.actions, noticeOnlyActions);
    EXPECT_EQ(info.hints, (QVariantMap { { "suppress-sound", true } }));

    Notifier::shared().postInfo("Printer connected", "D520BT answered.");
    EXPECT_EQ(nextNotice().replacesId, info.id);
    Notifier::shared().postFailure(UserError::noResponse, "Invoice");
    // Failures keep replacing first.id, because a replacing notice keeps its id.
    EXPECT_EQ(nextNotice().replacesId, first.id);
}

// Servers that list a notice's actions (dunst's menu) show the click on the notice itself by its label:
// it says what the click does, in the words of the button that does the same; a notice whose click does
// nothing offers none.
TEST_F(FreedesktopNotificationsTest, TheClickOnANoticeIsLabelledWithWhatItDoes)
{
    struct Row {
        UserError error;
        bool failedJob;
        // The click's label, none when the notice offers no click.
        std::optional<QString> label;
        Recovery clicked;
    };
    const Row rows[] = {
        { UserError::noResponse, true, "Try Again", Recovery::tryAgain },
        { UserError::noResponse, false, "Try Again", Recovery::tryAgain },
        { UserError::bluetoothOff, false, "Open Bluetooth Settings…", Recovery::openBluetoothSettings },
        // Only an administrator can mend it: nothing of the desktop's is opened.
        { UserError::bluetoothDenied, false, std::nullopt, Recovery::none },
        { UserError::notAPrinter, true, "Change Printer…", Recovery::changePrinter },
        { UserError::needsSetup, true, "Setup Assistant…", Recovery::runSetup },
        { UserError::emptyPDF, true, std::nullopt, Recovery::none },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.title);
        if (row.failedJob)
            storeAFailedJob();
        else
            setLastFailedJob(std::nullopt);
        Notifier::shared().postFailure(row.error, "Invoice");
        const auto notice = nextNotice();
        // Keys sit at even places and labels follow them; in failureActions, "default" is at 4 and
        // its label at 5.
        const qsizetype at = notice.actions.indexOf("default");
        // No action may be labelled plain "Open".
        EXPECT_FALSE(notice.actions.contains("Open"));
        // A row without a label expects no "default" key at all, and continue skips the click.
        if (!row.label) {
            EXPECT_EQ(at, -1) << notice.actions.join(',').toStdString();
            continue;
        }
        ASSERT_GE(at, 0);
        ASSERT_EQ(at % 2, 0) << "an action's key, not a label";
        EXPECT_EQ(notice.actions.value(at + 1), *row.label);
        EXPECT_EQ(click(notice.id, "default"), row.clicked);
    }
}

TEST_F(FreedesktopNotificationsTest, ClicksReachOnRecoveryOnTheMainThread)
{
    storeAFailedJob();
    Notifier::shared().postFailure(UserError::printerNotFound, "Invoice");
    const std::uint32_t id = nextNotice().id;
    // The same notice answers each of its keys, and "default" does what "retry" does.
    EXPECT_EQ(click(id, "retry"), Recovery::tryAgain);
    EXPECT_EQ(click(id, "fix"), Recovery::runSetup);
    EXPECT_EQ(click(id, "default"), Recovery::tryAgain);

    // The replacing notice keeps the id and brings its own recovery.
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    ASSERT_EQ(nextNotice().id, id);
    EXPECT_EQ(click(id, "fix"), Recovery::openBluetoothSettings);
    EXPECT_EQ(click(id, "default"), Recovery::openBluetoothSettings);

    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    EXPECT_EQ(click(nextNotice().id, "default"), Recovery::none);
    // Covers every recovery received in this test, the info's Recovery::none included.
    EXPECT_TRUE(m_onMain);
}

TEST_F(FreedesktopNotificationsTest, ClicksOnOtherNoticesOrFromOtherSendersAreIgnored)
{
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    const std::uint32_t id = nextNotice().id;
    // Another application's notice.
    m_server.invokeAction(id + 41, "fix");
    // A client that is not the notification service.
    QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(m_bus.address()), "stranger");
    // The forged signal has the service's path and interface but comes from another connection on
    // the same bus.
    QDBusMessage forged = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    forged << id << QString("fix");
    ASSERT_TRUE(stranger.send(forged));
    // The service's own click after them arrives alone.
    EXPECT_EQ(click(id, "default"), Recovery::openBluetoothSettings);
    // Gives any late signal time to arrive before the count is checked, so exactly one recovery
    // means both strays were dropped.
    test::processFor(std::chrono::milliseconds(200));
    EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(FreedesktopNotificationsTest, AClosedNoticeIsNotReplacedAndAnswersNoMore)
{
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    const std::uint32_t closed = nextNotice().id;
    // The server reports the notice closed, with reason code 2.
    m_server.close(closed, 2);
    // The service's signals arrive in order: once this click is in, the close is too.
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    const std::uint32_t info = nextNotice().id;
    EXPECT_EQ(click(info, "default"), Recovery::none);

    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    // The closed notice is not replaced: the new failure starts afresh with replacesId 0.
    EXPECT_EQ(nextNotice().replacesId, 0u);
    // A click on the closed id must not reach onRecovery; the click that follows proves it was
    // seen first.
    m_server.invokeAction(closed, "fix");
    EXPECT_EQ(click(info, "default"), Recovery::none);
    // Only the two info clicks got through.
    EXPECT_EQ(m_received, (std::vector<Recovery> { Recovery::none, Recovery::none }));
}

// A server that keeps notices (GNOME's, Plasma's, dunst's history) would show "Bluetooth is off" long
// after Bluetooth came back: the notice is closed when the status clears, and not replaced afterwards.
TEST_F(FreedesktopNotificationsTest, ABluetoothOffNoticeIsClosedWhenBluetoothIsBack)
{
    // Records bluetoothOff as the last error, so clearBluetoothOffError has a status to clear.
    StatusCenter::shared().update([](StatusCenter::Snapshot& status) {
        status.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::bluetoothOff };
    });
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    const std::uint32_t shown = nextNotice().id;
    clearBluetoothOffError();
    ASSERT_TRUE(test::processUntil([&] { return !m_server.closedByClients().empty(); }));
    EXPECT_EQ(m_server.closedByClients(), (std::vector<std::uint32_t> { shown }));

    // After the close, the next failure does not replace the closed notice.
    Notifier::shared().postFailure(UserError::noResponse, "Invoice");
    EXPECT_EQ(nextNotice().replacesId, 0u);
}

TEST_F(FreedesktopNotificationsTest, BodiesAreEscapedForServersThatReadMarkup)
{
    // "Labels & Tags" would end a markup body at the ampersand.
    const UserError failure("Can’t print this file", "Print it from Labels & Tags.", Recovery::none);
    Notifier::shared().postFailure(failure, "Invoice");
    // Without body-markup among the server's capabilities, the body goes out unchanged.
    EXPECT_EQ(nextNotice().body, QString::fromStdString(failure.message));
    // Once the server lists body-markup, bodies are escaped, infos included.
    m_server.setCapabilities({ "actions", "body", "body-markup" });
    Notifier::shared().postFailure(failure, "Invoice");
    EXPECT_EQ(nextNotice().body, "Print it from Labels &amp; Tags.");
    Notifier::shared().postInfo("Printer connected", "<b>D520BT</b> answered.");
    EXPECT_EQ(nextNotice().body, "&lt;b&gt;D520BT&lt;/b&gt; answered.");
}

TEST_F(FreedesktopNotificationsTest, AnAnsweringServiceAllowsNotifications)
{
    test::StderrCapture log;
    Notifier::shared().requestAuthorization();
    // The answer is logged on the notices' queue, before it turns to the next notice.
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    // Waiting for this notice ensures the answer was logged before the log is read.
    nextNotice();
    const std::string text = log.finish();
    // Skips the first 22 characters, the log line's prefix before the message.
    ASSERT_GT(text.size(), 22u) << text;
    EXPECT_EQ(text.substr(22), "Notifications allowed\n");
}

// The desktop application with a notification service that starts before it, or after it as in a
// common autostart order.
class NotificationServiceStartTest : public testing::TestWithParam<bool> {
protected:
    // The same start as the fixture's SetUp, minus the thread check, so it can run before or after
    // the service appears.
    void startDotwren()
    {
        installLinuxPlatform();
        setAppMode(true);
        Notifier::shared().setUp();
        Notifier::shared().onRecovery = [this](Recovery recovery) { received.push_back(recovery); };
    }

    Recovery lastReceived()
    {
        if (!test::processUntil([&] { return !received.empty(); }))
            throw std::runtime_error("the click did not arrive");
        return received.back();
    }

    test::PrivateBus bus;
    // Optional, so the service can be started before or after startDotwren, and replaced later.
    std::optional<FakeNotificationService> server;
    std::vector<Recovery> received;
};

TEST_P(NotificationServiceStartTest, ButtonsAndClicksWorkWhicheverStartsFirst)
{
    const bool serviceFirst = GetParam();
    if (serviceFirst)
        server.emplace(bus.address());
    startDotwren();
    if (!serviceFirst)
        server.emplace(bus.address());

    storeAFailedJob();
    Notifier::shared().postFailure(UserError::printerNotFound, "Invoice");
    ASSERT_TRUE(server->waitForNotices(1));
    const FakeNotificationService::Notify notice = server->notices().front();
    EXPECT_EQ(notice.actions, failureActions);
    server->invokeAction(notice.id, "retry");
    EXPECT_EQ(lastReceived(), Recovery::tryAgain);
}

// Names the two cases ServiceFirst and ServiceLater.
INSTANTIATE_TEST_SUITE_P(StartOrders, NotificationServiceStartTest, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "ServiceFirst" : "ServiceLater"; });

using NotificationServiceRestartTest = NotificationServiceStartTest;

TEST_F(NotificationServiceRestartTest, ARestartedServiceDoesNotInheritOurNotices)
{
    server.emplace(bus.address());
    startDotwren();
    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    ASSERT_TRUE(server->waitForNotices(1));
    const std::uint32_t before = server->notices().front().id;

    // Tears the service down and starts a new one on the same bus.
    server.reset();
    server.emplace(bus.address());
    // The new server numbers from 1 again, so another application's notice gets our old id.
    QDBusConnection otherApplication
        = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "other application");
    QDBusMessage notify = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    // Notify's arguments: app name, replaces id 0, icon, summary, body, no actions, no hints,
    // timeout -1.
    notify << QString("Mail") << 0u << QString() << QString("New mail") << QString() << QStringList() << QVariantMap()
           << -1;
    ASSERT_EQ(otherApplication.call(notify).arguments().value(0).toUInt(), before);
    // This click belongs to the other application's notice and must not reach onRecovery.
    server->invokeAction(before, "retry");

    Notifier::shared().postFailure(UserError::bluetoothOff, "Invoice");
    ASSERT_TRUE(server->waitForNotices(2));
    const FakeNotificationService::Notify after = server->notices().back();
    EXPECT_EQ(after.replacesId, 0u) << "our notice must not replace the other application's";
    // Signals arrive in order: once our own click is in, the other one was seen before it.
    server->invokeAction(after.id, "fix");
    EXPECT_EQ(lastReceived(), Recovery::openBluetoothSettings);
    // Only our own click was received.
    EXPECT_EQ(received, std::vector<Recovery> { Recovery::openBluetoothSettings });
}

TEST(FreedesktopNotificationsWithoutServiceTest, NothingIsShownAndNothingWaits)
{
    test::PrivateBus bus;
    installLinuxPlatform();
    setAppMode(true);
    storeAFailedJob();
    test::StderrCapture log;
    Notifier::shared().setUp();
    Notifier::shared().requestAuthorization();
    Notifier::shared().postFailure(UserError::printerNotFound, "Invoice");
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    // With no service on the bus, Notifier reports notifications unavailable.
    EXPECT_FALSE(Notifications::current()->available());

    // A service that comes later is used from then on.
    FakeNotificationService server(bus.address());
    EXPECT_TRUE(Notifications::current()->available());
    Notifier::shared().postInfo("Printer connected", "ITPP130B answered.");
    ASSERT_TRUE(server.waitForNotices(1));
    // Posts made before the service came are dropped, not queued: only the later info arrives.
    EXPECT_EQ(server.notices().size(), 1u);
    // A missing service logs nothing.
    EXPECT_EQ(log.finish(), "");
}

TEST(FreedesktopNotificationsWithoutServiceTest, NoSessionBusAtAllIsNoService)
{
    // Points the session bus at a path under HOME where no bus listens.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + std::string(getenv("HOME")) + "/no-bus").c_str(), 1);
    installLinuxPlatform();
    setAppMode(true);
    test::StderrCapture log;
    EXPECT_FALSE(Notifications::current()->available());
    Notifier::shared().setUp();
    Notifier::shared().postFailure(UserError::printerNotFound, "Invoice");
    // Having no bus logs nothing either.
    EXPECT_EQ(log.finish(), "");
}

} // namespace
} // namespace dotwren
