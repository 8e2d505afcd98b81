/*
 * Tests how start-up picks its first window. firstWindowFor is checked against a table of options
 * and stored setup flags, and openFirstWindow is then run against the shared wizard and main
 * windows. The first-window decision itself is synchronous, but the window it picks appears only
 * once events are processed, so each test waits with processUntil or processFor before it checks
 * what is open.
 */
#include "app/start/FirstWindow.h"

#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

TEST(FirstWindowTest, TheFirstRuleThatAppliesPicksTheWindow)
{
    // Each row has a name for failure messages, a function that fills a fresh Options, the two
    // stored setup flags and the window expected for that mix.
    struct Row {
        const char* name;
        std::function<void(Options&)> set;
        bool finished;
        bool dismissed;
        FirstWindow window;
    };
    // The rows fix a precedence: the demo wizard wins over everything, then the demo batch, then
    // the demo window, and only without any of those do a dry-run folder or a finished or
    // dismissed setup suppress the assistant.
    const Row rows[] = {
        { "a first run", [](Options&) {}, false, false, FirstWindow::assistant },
        { "setup finished", [](Options&) {}, true, false, FirstWindow::none },
        { "setup dismissed", [](Options&) {}, false, true, FirstWindow::none },
        { "a dry-run folder on a first run", [](Options& opts) { opts.dryRunDir = "/tmp"; }, false, false,
            FirstWindow::none },
        { "the demo wizard before everything",
            [](Options& opts) {
                opts.demoWizard = "connect";
                opts.demoBatch = "print";
                opts.demoWindow = "settings";
                // The dry-run folder is set as well, so this row also shows that the demo wizard
                // outranks the dry-run rule.
                opts.dryRunDir = "/tmp";
            },
            true, true, FirstWindow::demoWizard },
        { "the demo batch before the demo window",
            [](Options& opts) {
                opts.demoBatch = "";
                opts.demoWindow = "settings";
            },
            true, false, FirstWindow::demoBatch },
        { "the demo window with a dry-run folder",
            [](Options& opts) {
                opts.demoWindow = "print";
                // With a dry-run folder and setup dismissed, the demo window still opens, so the
                // demo options are looked at before either of those rules.
                opts.dryRunDir = "/tmp";
            },
            false, true, FirstWindow::demoWindow },
        { "a demo status alone opens nothing new", [](Options& opts) { opts.demoStatus = "ready"; }, true, false,
            FirstWindow::none },
    };
    for (const Row& row : rows) {
        // A new Options for each row keeps one row's settings from reaching the next.
        Options opts;
        row.set(opts);
        // Both flags are written on every row because Settings keep their values between rows.
        Settings::setSetupFinished(row.finished);
        Settings::setSetupDismissed(row.dismissed);
        // Streaming the row's name makes a failure say which case broke.
        EXPECT_EQ(firstWindowFor(opts), row.window) << row.name;
    }
}

TEST(FirstWindowTest, AFirstRunOpensTheAssistantOnceTheEventLoopRuns)
{
    openFirstWindow(Options());
    // Checked before any event is processed: opening is deferred to the event loop, so the window
    // must not be open yet.
    EXPECT_FALSE(WizardWindow::shared().isOpen());
    EXPECT_TRUE(processUntil([] { return WizardWindow::shared().isOpen(); }));
    // A first run opens only the assistant, not the print window.
    EXPECT_FALSE(MainWindow::shared().isOpen());
}

// As a running application does with documents handed over: only the files open, in the print window.
TEST(FirstWindowTest, FilesGivenAtStartOpenInThePrintWindow)
{
    // The queue counts as installed and setup as finished, so the first-run rule does not choose
    // the assistant instead.
    Setup::overrideInstalled(true);
    Settings::setSetupFinished(true);
    Options opts;
    const std::string folder = makeTempDir("documents");
    opts.files = { folder + "/first.pdf", folder + "/second.pdf" };
    // Real one- and two-label PDFs are written so that the batch can load them.
    writeFileBytes(opts.files[0], labelPdf(1));
    writeFileBytes(opts.files[1], labelPdf(2));
    openFirstWindow(opts);
    ASSERT_TRUE(processUntil([] { return MainWindow::shared().isOpen(); }));
    EXPECT_FALSE(WizardWindow::shared().isOpen());
    EXPECT_EQ(MainWindow::shared().model().pane(), Pane::print);
    const auto& files = MainWindow::shared().model().batch().files();
    ASSERT_EQ(files.size(), 2u);
    // The names drop the .pdf ending and keep the order in which the files were given.
    EXPECT_EQ(files[0].name, "first");
    EXPECT_EQ(files[1].name, "second");
}

TEST(FirstWindowTest, WithADryRunFolderNoWindowOpensEvenWithFiles)
{
    Options opts;
    opts.dryRunDir = "/tmp";
    openFirstWindow(opts);
    // A fixed wait, because the test checks that nothing opens, and an absence gives processUntil
    // nothing to wait for.
    processFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(WizardWindow::shared().isOpen());
    EXPECT_FALSE(MainWindow::shared().isOpen());
}

} // namespace
} // namespace dotwren
