#include "core/settings/Settings.h"
#include "tests/support/AppLogFile.h"
#include "tests/support/BusNameOwner.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PortHolder.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StatusNotifierHost.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/XDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace dotwren::test {
namespace {

// The real program on an X server of the test's own, each run with a session bus of its own.
class AppOnXTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!display.running())
            GTEST_SKIP() << "Xvfb cannot start here";
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    void TearDown() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    XDisplay display;
};

// Headless, the process shows nothing even where a display, a panel and a notification server are
// there; the application shows its status item and a notice for a job that fails.
TEST_F(AppOnXTest, HeadlessShowsNoStatusItemAndNoNotice)
{
    struct Row {
        const char* name;
        bool headless;
    };
    for (const Row row : { Row { "serve --headless", true }, Row { "app", false } }) {
        SCOPED_TRACE(row.name);
        PrivateBus bus;
        // No BlueZ: the program finds Bluetooth unavailable at once, and the job fails before it needs it.
        PrivateBus system(PrivateBus::Kind::system);
        FakeStatusNotifierWatcher panel(bus.address());
        FakeNotificationService notices(bus.address());
        std::vector<std::string> args = { row.headless ? "serve" : "app", "--port", "0" };
        if (row.headless)
            args.push_back("--headless");
        ServeProcess dotwren(DOTWREN_BINARY, args);
        const AppLogFile log;
        std::uint16_t port = 0;
        if (row.headless) {
            port = dotwren.waitForListeningPort();
        } else if (log.waitFor("] " + listeningLead)) {
            port = listenedPorts(log.text()).front();
        }
        ASSERT_NE(port, 0) << log.text() << dotwren.log();

        // Not a document: each job fails before it needs the printer. A notice would be on its way once
        // the second has failed.
        const std::string junk = "not a document";
        printJob(port, std::vector<std::uint8_t>(junk.begin(), junk.end()));
        printJob(port, std::vector<std::uint8_t>(junk.begin(), junk.end()));
        const std::string failed = "] label: Can’t print this file";
        if (row.headless) {
            ASSERT_TRUE(dotwren.waitForLogText(failed, 2, 60000)) << dotwren.log();
            EXPECT_TRUE(panel.items().isEmpty());
            EXPECT_TRUE(notices.notices().empty());
            EXPECT_FALSE(log.exists());
        } else {
            ASSERT_TRUE(processUntil([&] { return occurrences(log.text(), failed) == 2; }, std::chrono::seconds(60)))
                << log.text();
            EXPECT_FALSE(panel.waitForItem().isEmpty());
            EXPECT_TRUE(notices.waitForNotices(2));
        }
    }
}

// A first run with a panel present would show the assistant and the status item; with the port taken,
// nothing but the alert comes up, and Return ends the process.
TEST_F(AppOnXTest, ABusyPortShowsTheAlertAloneAndEndsWithStatusOne)
{
    PrivateBus bus;
    const FakeStatusNotifierWatcher panel { bus.address() };
    const PortHolder held;
    ServeProcess app(DOTWREN_BINARY, { "app", "--port", std::to_string(held.port()) });
    const std::string alert = display.waitForWindow("^Dotwren$");
    ASSERT_FALSE(alert.empty()) << AppLogFile().text() << app.log();
    // Whatever else start-up built would be up by the time the alert is.
    EXPECT_EQ(display.waitForWindow("^Dotwren Setup$", 3000), "");
    EXPECT_TRUE(panel.items().isEmpty()) << panel.items().join(' ').toStdString();
    display.keysIn(alert, { "Return" });
    EXPECT_EQ(app.waitForExit(), 1) << app.log();
    EXPECT_NE(AppLogFile().text().find("] Port " + std::to_string(held.port())
                  + " is already in use. Quit the other copy of Dotwren (or the app using that port), then open "
                    "Dotwren again.\n"),
        std::string::npos)
        << AppLogFile().text();
}

// The end of a session takes the X server away, here in the middle of a walk through the assistant: the
// toolkit then calls exit(1), and the application ends at once with that status, without the clean-up of
// exit(), which aborts under threads that still run.
TEST_F(AppOnXTest, LosingTheDisplayEndsTheApplicationAtOnce)
{
    PrivateBus bus;
    // A demonstration logs to standard error.
    ServeProcess app(DOTWREN_BINARY, { "app", "--demo-wizard", "walk", "--port", "0" });
    ASSERT_TRUE(app.waitForLogText("] Setup assistant: labels took ")) << app.log();
    display.stopServer();
    EXPECT_EQ(app.waitForExit(), 1) << app.log();
    EXPECT_NE(app.log().find("] Ended by a library's exit(1)\n"), std::string::npos) << app.log();
}

// Quitting as a user does: through the status menu's "Quit Dotwren", which is the application's only
// quit command. The panel here hosts the item over D-Bus (the fake watcher) and clicks the item through
// the exported menu, so no tray has to be found on the screen; the alert is a real X window.
class AppQuitTest : public AppOnXTest {
protected:
    void SetUp() override
    {
        AppOnXTest::SetUp();
        // No assistant at start: the alert is the only window.
        Settings::setSetupFinished(true);
    }

    // The application with simulated printers, once it listens and its status item is in the panel.
    std::unique_ptr<ServeProcess> start()
    {
        auto app = std::make_unique<ServeProcess>(
            DOTWREN_SIMULATED_BINARY, std::vector<std::string> { "app", "--port", "0" });
        EXPECT_TRUE(log.waitFor("] " + listeningLead)) << log.text() << app->log();
        port = listenedPorts(log.text()).empty() ? 0 : listenedPorts(log.text()).front();
        const QString item = panel.waitForItem();
        EXPECT_FALSE(item.isEmpty()) << log.text();
        host = std::make_unique<StatusNotifierHost>(item);
        return app;
    }

    void chooseQuit()
    {
        // The menu is rebuilt when it is about to show, and its items get new ids then.
        host->aboutToShow(0);
        const DBusMenuEntry menu = host->layout();
        const auto quit = std::find_if(menu.children.begin(), menu.children.end(),
            [](const DBusMenuEntry& entry) { return entry.label == "Quit Dotwren"; });
        ASSERT_NE(quit, menu.children.end()) << log.text();
        host->click(quit->id);
    }

    // Sends a job of that many labels, chooses quit once the first has gone to the printer, and waits for
    // the alert; its window id, empty when it did not come.
    std::string quitWhilePrinting(int labels)
    {
        sendJob(port, labelPdf(labels));
        if (!log.waitFor("] Page 1/" + std::to_string(labels) + ": ")) {
            ADD_FAILURE() << "nothing printed: " << log.text();
            return {};
        }
        chooseQuit();
        return display.waitForWindow("^Dotwren$");
    }

    PrivateBus bus;
    FakeStatusNotifierWatcher panel { bus.address() };
    std::unique_ptr<StatusNotifierHost> host;
    std::uint16_t port = 0;
    const AppLogFile log;
};

TEST_F(AppQuitTest, QuitAtIdleEndsAtOnce)
{
    auto app = start();
    chooseQuit();
    EXPECT_EQ(app->waitForExit(), 0) << log.text();
}

TEST_F(AppQuitTest, CancelInTheAlertKeepsTheApplicationAndItsJob)
{
    auto app = start();
    const std::string alert = quitWhilePrinting(10);
    ASSERT_FALSE(alert.empty()) << log.text();
    // "Cancel" is the default button.
    display.keysIn(alert, { "Return" });
    EXPECT_TRUE(display.waitUntilHidden(alert));
    ASSERT_TRUE(log.waitFor("] label: printed 10 page(s)")) << log.text();
    EXPECT_EQ(busNameOwner(QStringLiteral("org.orvenal.Dotwren")), uint(app->pid()));

    // Done printing, the same choice quits without asking.
    chooseQuit();
    EXPECT_EQ(app->waitForExit(), 0) << log.text();
}

TEST_F(AppQuitTest, QuitAndStopPrintingEndsTheApplicationWhileItPrints)
{
    auto app = start();
    const std::string alert = quitWhilePrinting(30);
    ASSERT_FALSE(alert.empty()) << log.text();
    display.keysIn(alert, { "Tab", "space" });
    EXPECT_EQ(app->waitForExit(), 0) << log.text();
    EXPECT_EQ(log.text().find("] label: printed"), std::string::npos) << log.text();
}

} // namespace
} // namespace dotwren::test
