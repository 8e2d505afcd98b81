/*
 * Tests the printer actions (self-test, connection check, forgetting and the test label) against
 * simulated printers, a fake notification server on a private session bus and a recorded screen
 * reader. Each test starts an action, waits with idleAgain until the job queue has run it, and
 * then reads the status center's snapshot, the settings, the writes the radio recorded, the
 * notices the server received and what was spoken. anOldError plants an earlier error and event
 * beforehand, so a test can tell whether an action clears them or leaves them alone. SetUp
 * installs the notification backend before the notifier is set up, and TearDown removes it before
 * the base fixture tears down.
 */
#include "app/actions/PrinterActions.h"
#include "app/models/StatusText.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/JobControl.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "tests/support/AssistantTest.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/PrivateBus.h"

#include <future>

namespace dotwren::test {
namespace {

// A fixed id for a printer remembered before the test starts; the tests check that it outlives a
// failed check, and that it stays saved under another printer profile.
const Uuid rememberedID = *Uuid::parse("00000000-0000-0000-0000-0000000000AA");

// The printer actions as the desktop application runs them: a notification server on a private session
// bus, a screen reader, and the simulated printers.
class PrinterActionsTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        // Installed before Notifier::shared().setUp() runs, so the notifier is set up with the
        // desktop backend already in place.
        Notifications::install(std::make_shared<FreedesktopNotifications>());
        Notifier::shared().setUp();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the backend goes before the base fixture tears
        // down.
        Notifications::install(nullptr);
        AssistantTest::TearDown();
    }

    static StatusCenter::Snapshot snapshot() { return StatusCenter::shared().snapshot(); }

    // The empty job goes through the queue with sync, and settle then lets the main loop deliver
    // what the earlier jobs posted. Tests assert the result, so a snapshot that is still busy
    // fails the test before any later check runs.
    static bool idleAgain()
    {
        jobQueue().sync([] {});
        settle();
        return !snapshot().busy();
    }

    // Plants a seen noResponse error and the event text a self-test leaves. The check tests show
    // both cleared, and the self-test tests show the error kept or replaced.
    static void anOldError()
    {
        StatusCenter::shared().update([](StatusCenter::Snapshot& s) {
            s.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::noResponse };
            s.errorSeen = true;
            s.event = "Self-test page sent";
        });
    }

    PrivateBus bus;
    // Declared after bus because members are built in declaration order, so bus.address() already
    // exists when the server is built.
    FakeNotificationService server { bus.address() };
};

TEST_F(PrinterActionsTest, TheSelfTestSendsItsCommandsAsOneJob)
{
    const Uuid id = radio->addDevice(munbyn());
    anOldError();
    PrinterActions::selfTest();
    ASSERT_TRUE(idleAgain());

    std::string received;
    for (const SimWrite& write : radio->writes(id))
        received.append(write.bytes.begin(), write.bytes.end());
    // Both commands arrive in one stream: "REFERENCE 0,0\n" is 14 bytes and "SELFTEST\n" is 9,
    // giving the 23 checked next.
    EXPECT_EQ(received, "REFERENCE 0,0\nSELFTEST\n");
    EXPECT_EQ(received.size(), 23u);
    EXPECT_EQ(radio->connectAttempts(id), 1) << "one job, one connection";
    EXPECT_EQ(snapshot().event, "Self-test page sent");
    EXPECT_TRUE(snapshot().lastError) << "a self-test leaves an earlier error alone";
}

// A cancelled print leaves the cancel flag raised until something clears it; the self-test starts afresh.
TEST_F(PrinterActionsTest, TheSelfTestAfterACancelledPrintIsSent)
{
    const Uuid id = radio->addDevice(munbyn());
    JobControl::cancel();
    PrinterActions::selfTest();
    ASSERT_TRUE(idleAgain());

    // The raised cancel flag stops neither the writes nor the success event, and it produces no
    // error and no notice.
    EXPECT_FALSE(radio->writes(id).empty());
    EXPECT_EQ(snapshot().event, "Self-test page sent");
    EXPECT_FALSE(snapshot().lastError);
    EXPECT_TRUE(server.notices().empty());
}

TEST_F(PrinterActionsTest, AFailedSelfTestIsAnUnseenErrorWithANotice)
{
    // No device is added, so the self-test finds no printer. printerNotFound replaces the planted
    // noResponse error, and errorSeen drops back to false.
    anOldError();
    PrinterActions::selfTest();
    ASSERT_TRUE(idleAgain());
    const StatusCenter::Snapshot now = snapshot();
    ASSERT_TRUE(now.lastError);
    EXPECT_EQ(now.lastError->error.title, UserError::printerNotFound.title);
    EXPECT_FALSE(now.errorSeen);
    ASSERT_TRUE(server.waitForNotices(1));
    EXPECT_EQ(server.notices()[0].body.toStdString(), UserError::printerNotFound.message);
}

TEST_F(PrinterActionsTest, ASuccessfulCheckRemembersThePrinterAndSaysItIsReady)
{
    Setup::overrideInstalled(true);
    const Uuid id = radio->addDevice(munbyn("ITPP130B-5C2E"));
    anOldError();

    PrinterActions::checkConnection();
    // Read straight after the call, before the queue has run: the checking activity and the
    // cleared event are already in place.
    EXPECT_EQ(snapshot().activity, Activity::checking());
    EXPECT_FALSE(snapshot().event);
    ASSERT_TRUE(idleAgain());

    EXPECT_EQ(Settings::printerID(), id);
    EXPECT_EQ(Settings::printerName(), "ITPP130B-5C2E");
    EXPECT_FALSE(snapshot().lastError);
    EXPECT_EQ(snapshot().event, "Connected just now");
    EXPECT_EQ(StatusText::current().title, "Ready to print");
    EXPECT_EQ(StatusText::current().detail, "Connected just now");
    // The check leaves no connection open afterwards.
    EXPECT_FALSE(radio->isConnected(id));
    ASSERT_TRUE(server.waitForNotices(1));
    EXPECT_EQ(server.notices()[0].summary, "Printer connected");
    EXPECT_EQ(server.notices()[0].body, "ITPP130B-5C2E is ready to print.");
    // The screen reader hears the notice's summary and body as one sentence.
    EXPECT_EQ(spoken(), std::vector<std::string> { "Printer connected. ITPP130B-5C2E is ready to print." });
}

TEST_F(PrinterActionsTest, TheCheckLooksForTheNamesTheProgramWasStartedWith)
{
    Options started;
    started.names = { "LABELMAKER" };
    setAppOptions(started);
    // This printer is added first, yet the check settles on the one whose name matches the
    // start-up names.
    radio->addDevice(munbyn("ITPP130B-5C2E", -40));
    const Uuid named = radio->addDevice(munbyn("LABELMAKER-7", -70));

    PrinterActions::checkConnection();
    ASSERT_TRUE(idleAgain());
    EXPECT_EQ(Settings::printerID(), named);
    EXPECT_EQ(Settings::printerName(), "LABELMAKER-7");
}

TEST_F(PrinterActionsTest, AFailedCheckKeepsThePrinterAndReportsTheProblem)
{
    Settings::setPrinterID(rememberedID);
    Settings::setPrinterName("ITPP130B-OLD");

    PrinterActions::checkConnection();
    ASSERT_TRUE(idleAgain());

    // A failed check keeps the remembered id and name rather than clearing them.
    EXPECT_EQ(Settings::printerID(), rememberedID);
    EXPECT_EQ(Settings::printerName(), "ITPP130B-OLD");
    const StatusCenter::Snapshot now = snapshot();
    ASSERT_TRUE(now.lastError);
    EXPECT_EQ(now.lastError->error.title, UserError::printerNotFound.title);
    EXPECT_FALSE(now.errorSeen);
    EXPECT_TRUE(now.hasUnseenError());
    ASSERT_TRUE(server.waitForNotices(1));
    // No failed job is stored, so the notice offers only the remedy.
    EXPECT_EQ(server.notices()[0].actions, (QStringList { "fix", "Troubleshoot…", "default", "Try Again" }));
    EXPECT_EQ(spoken(), std::vector { UserError::printerNotFound.errorDescription() });
}

TEST_F(PrinterActionsTest, CheckingShowsWhileAnotherJobHoldsTheQueue)
{
    std::promise<void> release;
    // The job blocks the queue on a shared future until release is set. Without set_value below,
    // idleAgain's sync would wait forever.
    jobQueue().async([done = release.get_future().share()] { done.wait(); });
    PrinterActions::checkConnection();
    // Checking shows at once and still shows after settle, while the action's own job cannot start
    // yet.
    EXPECT_EQ(snapshot().activity, Activity::checking());
    settle();
    EXPECT_EQ(snapshot().activity, Activity::checking());
    release.set_value();
    ASSERT_TRUE(idleAgain());
}

TEST_F(PrinterActionsTest, ForgettingRemovesThePrinterOfTheCurrentModelOnly)
{
    Setup::overrideInstalled(true);
    // Saved under the phomemo241 profile; forget must leave this entry while it clears the current
    // printer.
    Settings::rememberPrinter(rememberedID, "PM-241-BT", PrinterProfile::phomemo241);
    Settings::setPrinterID(rememberedID);
    Settings::setPrinterName("ITPP130B-OLD");
    WizardModel& shared = WizardWindow::shared().model();
    shared.setConnect({ ConnectState::Connected { "ITPP130B-OLD" } });
    anOldError();

    PrinterActions::forget();

    EXPECT_FALSE(Settings::printerID());
    EXPECT_FALSE(Settings::printerName());
    // The stored "printerID" key is removed, not only the value that Settings::printerID returns.
    EXPECT_FALSE(Settings::store().string("printerID"));
    EXPECT_EQ(Settings::savedPrinterID(PrinterProfile::phomemo241), rememberedID);
    // The shared wizard's connect state goes back to its default, so it no longer shows the
    // forgotten printer as connected.
    EXPECT_EQ(shared.connect(), ConnectState {});
    EXPECT_FALSE(snapshot().event);
    EXPECT_FALSE(snapshot().lastError);
    EXPECT_EQ(StatusText::current().title, "No printer connected yet");
}

TEST_F(PrinterActionsTest, TheTestLabelPrintsThroughTheReportingPipeline)
{
    radio->addDevice(munbyn());
    Settings::setLabel({ 40, 30 });
    PrinterActions::printTestLabel();
    ASSERT_TRUE(idleAgain());
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), 1u);
    // A 40 by 30 label gives a 320 by 240 bitmap, which is eight pixels per unit on each side.
    EXPECT_EQ(labels[0].bitmap.width, 320);
    EXPECT_EQ(labels[0].bitmap.height, 240);
    EXPECT_EQ(snapshot().lastJob->title, "test label");
    EXPECT_EQ(spoken(), std::vector<std::string> { "Label printed" });
}

} // namespace
} // namespace dotwren::test
