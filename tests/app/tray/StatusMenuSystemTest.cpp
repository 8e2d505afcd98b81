/*
 * Tests the status menu against a private cupsd, a simulated Bluetooth printer and the About box.
 * Choosing a label size stores it in Settings, calls the print window's refresh hook and sets the
 * queue's page size. Opening the menu re-checks that the queue prints to this process's port, and
 * the header and badge then ask for setup. Cancel Printing stops a job that is already sending
 * labels.
 */
#include "app/tray/MenuBarController.h"

#include "app/tray/PrintWindowLink.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimBleTest.h"
#include "tests/support/StatusSettle.h"
#include "tests/support/TrayMenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// The status menu against a cupsd of the test's own.
class StatusMenuCupsTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!cups.running())
            GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
        // Each test gets a new random printer ID.
        Settings::setPrinterID(Uuid::random());
    }

    // Reads the queue's current options; the tests poll this output because the queue changes
    // after the menu item returns.
    static std::string lpoptions() { return runCommand("/usr/bin/lpoptions -p MUNBYN_ITPP130B").output; }

    PrivateCups cups;
};

TEST_F(StatusMenuCupsTest, ChoosingALabelSizeStoresItAndSetsTheQueuesPageSize)
{
    Setup::installPrinter(9100);
    MenuBarController controller(Options {});
    int refreshed = 0;
    printWindowLink().refreshSettings = [&] { ++refreshed; };
    // Page sizes are in points, at 72 per inch. For 4 × 6 in, 4·72 = 288 and 6·72 = 432. For 40 ×
    // 30 mm, 40/25.4·72 ≈ 113.4 and 30/25.4·72 ≈ 85.0, shown as 113 and 85.
    const std::pair<QString, std::string> rows[] = {
        { "4 × 6 in", "PageSize=w288h432" },
        { "40 × 30 mm", "PageSize=w113h85" },
    };
    for (const auto& [entry, pageSize] : rows) {
        openMenu(controller.menu());
        menuItem(controller.menu(), entry)->trigger();
        EXPECT_TRUE(processUntil([&] { return lpoptions().find(pageSize) != std::string::npos; })) << lpoptions();
    }
    // The last row's size is the one stored, and the refresh hook ran once per choice.
    EXPECT_EQ(Settings::label(), (LabelSize { 40, 30 }));
    EXPECT_EQ(refreshed, 2);
    openMenu(controller.menu());
    EXPECT_NE(menuItem(controller.menu(), "Labels: 40 × 30 mm"), nullptr);
    // The hook captured the local counter by reference, so it is cleared before that counter goes
    // out of scope.
    printWindowLink() = {};
}

TEST_F(StatusMenuCupsTest, OpeningTheMenuChecksTheQueueOnTheProcesssPort)
{
    // The queue sends its jobs to port 9100; this process listens on 9200.
    Setup::installPrinter(9100);
    Options opts;
    // The port differs from the queue's 9100, so the cached installed flag must turn false once
    // the menu is opened.
    opts.port = 9200;
    MenuBarController controller(opts);
    ASSERT_TRUE(Setup::printerInstalledCached());
    openMenu(controller.menu());
    EXPECT_TRUE(processUntil([] { return !Setup::printerInstalledCached(); }));
    settleStatus();
    EXPECT_EQ(controller.header().status().title, "Not set up yet");
    EXPECT_TRUE(controller.iconState()->badge);
    openMenu(controller.menu());
    EXPECT_NE(menuItem(controller.menu(), "Add Printer to System Printers…"), nullptr);
    EXPECT_NE(menuItem(controller.menu(), "Finish Setup…"), nullptr);
}

class StatusMenuPrintingTest : public SimBleTest { };

TEST_F(StatusMenuPrintingTest, CancelPrintingStopsTheRunningJob)
{
    Setup::overrideInstalled(true);
    radio->addDevice(munbyn());
    // Slices paced as on a real link: each label takes a good part of a second.
    setTimeScale(1);
    MenuBarController controller(Options {});
    const MonoBitmap label = sampleLabel(96, 800);
    std::atomic<bool> done = false;
    // The job runs on the job queue so that this thread can keep the event loop turning and work
    // the menu. The done flag is atomic because that other thread sets it.
    jobQueue().async([&] {
        runJobReporting(PrintContent::labels({ label, label, label, label }), Options {}, "Four labels");
        done = true;
    });
    // Cancelling only means something once the job is printing.
    ASSERT_TRUE(
        processUntil([] { return StatusCenter::shared().snapshot().activity.kind() == Activity::Kind::printing; }));
    openMenu(controller.menu());
    QAction* cancel = menuItem(controller.menu(), "Cancel Printing");
    ASSERT_NE(cancel, nullptr);
    cancel->trigger();
    ASSERT_TRUE(processUntil([&] { return done.load(); }, std::chrono::seconds(30)));
    // Fewer than the four labels reached the simulated printer.
    EXPECT_LT(printer->labels().size(), 4u);
    EXPECT_EQ(StatusCenter::shared().snapshot().event, "Printing cancelled");
}

TEST(StatusMenuAboutTest, AboutShowsTheVersionAndTheCredits)
{
    Setup::overrideInstalled(true);
    MenuBarController controller(Options {});
    QString title;
    QString text;
    // The timer fires once the About box is the active modal widget; it reads the box, then
    // accepts it. The checks after trigger() rely on the box having been shown and closed by then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    openMenu(controller.menu());
    menuItem(controller.menu(), "About Dotwren")->trigger();
    EXPECT_EQ(title, "About Dotwren");
    EXPECT_TRUE(text.contains("1.3.4")) << text.toStdString();
    EXPECT_TRUE(text.contains("Prints Bluetooth labels with MUNBYN and experimental Phomemo profiles.<br>Unofficial, "
                              "not affiliated with either manufacturer."))
        << text.toStdString();
}

} // namespace
} // namespace dotwren
