/*
 * Tests the demonstration entry points applyDemoStatus, showDemoWizard, showDemoWindow and
 * showDemoBatch, which stage the shared Settings, StatusCenter, assistant model and main-window
 * model. Those singletons persist across rows and tests, so the table-driven tests reset the state
 * they check before each demo call. Predicates over ConnectState let each row name the connect
 * stage a mode must leave. Several checks pump the event loop so that queued work either appears,
 * such as previews and log lines, or is shown not to happen, such as searches and installed-state
 * refreshes.
 */
#include "app/start/DemoModes.h"

#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/WizardStateText.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// Matches only a Failed state built from printerNotFound's title, message and recovery, so any
// other error or wording gives false.
bool failedNotFound(const ConnectState& state)
{
    const UserError& error = UserError::printerNotFound;
    return state == ConnectState { ConnectState::Failed { error.title, error.message, error.recovery } };
}

TEST(DemoModesTest, StatusModesNameThePrinterAndStageTheStatus)
{
    // One expectation per status mode: whether the printer counts as installed, the activity,
    // whether an unseen error is raised, and the last job's title, if any.
    struct Row {
        const char* mode;
        bool installed;
        Activity activity;
        bool unseenError;
        std::optional<std::string> lastJob;
    };
    const Row rows[] = {
        { "printing", true, Activity::printing(1, 2, 0.6), false, std::nullopt },
        { "error", true, Activity::idle(), true, std::nullopt },
        { "ready", true, Activity::idle(), false, "order-1234" },
        { "notsetup", false, Activity::idle(), false, std::nullopt },
        { "sideways", true, Activity::idle(), false, std::nullopt },
    };
    // Holds the previous row's identifier so that each mode is shown to mint a fresh one; it
    // starts empty, so the first row only needs an identifier to exist.
    std::optional<Uuid> previous;
    for (const Row& row : rows) {
        // Clears the shared snapshot first, so what one mode leaves behind cannot satisfy the next
        // row's checks.
        StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot = {}; });
        applyDemoStatus(row.mode);
        EXPECT_EQ(Settings::printerName(), "ITPP130B_4F2A") << row.mode;
        ASSERT_TRUE(Settings::printerID().has_value()) << row.mode;
        EXPECT_NE(Settings::printerID(), previous) << row.mode << ": a new identifier each time";
        previous = Settings::printerID();
        EXPECT_EQ(Setup::printerInstalledCached(), row.installed) << row.mode;

        const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
        EXPECT_EQ(snapshot.activity, row.activity) << row.mode;
        EXPECT_EQ(snapshot.hasUnseenError(), row.unseenError) << row.mode;
        if (row.unseenError) {
            EXPECT_EQ(snapshot.lastError->error.title, UserError::printerNotFound.title) << row.mode;
        }
        ASSERT_EQ(snapshot.lastJob.has_value(), row.lastJob.has_value()) << row.mode;
        if (row.lastJob) {
            EXPECT_EQ(snapshot.lastJob->title, *row.lastJob) << row.mode;
            // Every demo job with a title counts exactly one page.
            EXPECT_EQ(snapshot.lastJob->pages, 1) << row.mode;
        }
    }
    // The queue check does not undo the demonstration's answer.
    applyDemoStatus("notsetup");
    // A real refresh of the installed state runs after "notsetup"; pumping the loop for 100 ms
    // lets any queued result land before checking that the cached answer still reads false.
    Setup::refreshPrinterInstalled();
    processFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(Setup::printerInstalledCached());
}

// The assistant's expected staging for one mode. The connect field is a predicate because Found
// and Connected states carry device data that a row can't spell out literally, and selectsFirst
// expects the first found device to be preselected.
struct WizardRow {
    const char* mode;
    WizardStep step;
    std::function<bool(const ConnectState&)> connect;
    AddState add;
    TestState test;
    bool selectsFirst;
};

// Accepts only a Connected state for the first sample printer; any other variant or name gives
// false.
bool connectedToFirst(const ConnectState& state)
{
    const auto* connected = std::get_if<ConnectState::Connected>(&state.value);
    return connected && connected->printerName == "ITPP130B_4F2A";
}

bool untouched(const ConnectState& state) { return state == ConnectState {}; }

// Requires exactly two found devices in this order, with these names and signal strengths, both
// matching, neither a paired classic device, and with distinct identifiers.
bool foundBoth(const ConnectState& state)
{
    const auto* found = std::get_if<ConnectState::Found>(&state.value);
    if (!found || found->devices.size() != 2)
        return false;
    const NearbyDevice& first = found->devices[0];
    const NearbyDevice& second = found->devices[1];
    return first.name == "ITPP130B_4F2A" && first.rssi == -52 && first.match && !first.isPairedClassic
        && second.name == "ITPP130B_09C1" && second.rssi == -78 && second.match && !second.isPairedClassic
        && first.id != second.id;
}

TEST(DemoModesTest, WizardModesStageTheAssistantWithoutEnteringTheSteps)
{
    // The last two rows show that an empty mode, or one differing only in letter case, falls back
    // to welcome with nothing staged.
    const WizardRow rows[] = {
        { "connect", WizardStep::connect, untouched, {}, {}, false },
        { "connect-found", WizardStep::connect, foundBoth, {}, {}, true },
        { "connect-failed", WizardStep::connect, failedNotFound, {}, {}, false },
        { "labels", WizardStep::labels, connectedToFirst, {}, {}, false },
        { "add", WizardStep::add, connectedToFirst, {}, {}, false },
        { "test", WizardStep::test, connectedToFirst, { AddState::Added {} }, { TestState::Ask {} }, false },
        { "done", WizardStep::done, connectedToFirst, { AddState::Added {} }, {}, false },
        { "", WizardStep::welcome, untouched, {}, {}, false },
        { "Connect", WizardStep::welcome, untouched, {}, {}, false },
    };
    for (const WizardRow& row : rows) {
        // Each mode starts from a fresh process in the program; here from a fresh model state.
        WizardModel& model = WizardWindow::shared().model();
        model.setStep(WizardStep::welcome);
        model.setConnect({});
        model.setAdd({});
        model.setTest({});
        model.setSelected(std::nullopt);

        showDemoWizard(row.mode);

        EXPECT_TRUE(model.demo) << row.mode;
        EXPECT_TRUE(WizardWindow::shared().isOpen()) << row.mode;
        EXPECT_EQ(model.step(), row.step) << row.mode;
        EXPECT_TRUE(row.connect(model.connect())) << row.mode;
        EXPECT_EQ(model.add(), row.add) << row.mode;
        EXPECT_EQ(model.test(), row.test) << row.mode;
        if (row.selectsFirst)
            EXPECT_EQ(model.selected(), std::get<ConnectState::Found>(model.connect().value).devices[0].id);
        else
            EXPECT_EQ(model.selected(), std::nullopt) << row.mode;
        // Entering the connect step would have started a search; a demonstration never does.
        processFor(std::chrono::milliseconds(50));
        // The step is read again after 50 ms to show that nothing queued moved the assistant on.
        EXPECT_EQ(model.step(), row.step) << row.mode;
    }
    // Plain assistant modes leave step-time logging off; the walk below is the mode that turns it
    // on.
    EXPECT_FALSE(logAllStepTimes());
}

TEST(DemoModesTest, TheTestModePreparesThePreview)
{
    showDemoWizard("test");
    // The preview is produced asynchronously, so the loop is pumped until the image is no longer
    // null.
    EXPECT_TRUE(processUntil([] { return !WizardWindow::shared().model().preview().isNull(); }));
}

TEST(DemoModesTest, AClassicPrinterModelShowsOnePairedSample)
{
    Options opts;
    // With this profile, the found list holds a single paired sample named after the profile plus
    // "_1234", with zero signal strength, and that sample is preselected.
    opts.profile = PrinterProfile::phomemo241;
    setAppOptions(opts);
    showDemoWizard("connect-found");
    const WizardModel& model = WizardWindow::shared().model();
    EXPECT_EQ(model.profile(), PrinterProfile::phomemo241);
    const auto& devices = std::get<ConnectState::Found>(model.connect().value).devices;
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, PrinterProfile(PrinterProfile::phomemo241).name() + "_1234");
    EXPECT_EQ(devices[0].rssi, 0);
    EXPECT_TRUE(devices[0].match);
    EXPECT_TRUE(devices[0].isPairedClassic);
    EXPECT_EQ(model.selected(), devices[0].id);
}

// The walk enters every step in real time and logs each appearance, in order.
TEST(DemoModesTest, TheWalkEntersEveryStepOnceASecondApart)
{
    StderrCapture log;
    // The walk stages the connect and add states up front but starts on welcome, then advances by
    // itself; 20 seconds bounds the five remaining steps.
    showDemoWizard("walk");
    const WizardModel& model = WizardWindow::shared().model();
    EXPECT_TRUE(logAllStepTimes());
    EXPECT_TRUE(connectedToFirst(model.connect()));
    EXPECT_EQ(model.add(), AddState { AddState::Added {} });
    EXPECT_EQ(model.step(), WizardStep::welcome);
    ASSERT_TRUE(processUntil([&] { return model.step() == WizardStep::done; }, std::chrono::seconds(20)));
    ASSERT_TRUE(processUntil([&] { return log.text().find("done took") != std::string::npos; }));
    const std::string text = log.finish();
    // Each search starts where the previous step's line was found, which proves the order, and
    // occurrences proves each step is logged exactly once.
    std::size_t at = 0;
    for (const char* step : { "connect", "labels", "add", "test", "done" }) {
        const std::string line = std::string("Setup assistant: ") + step + " took ";
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << step << " in:\n" << text;
        EXPECT_EQ(occurrences(text, line), 1) << step;
        at = found;
    }
}

TEST(DemoModesTest, WindowModesPickThePaneAndStageThePrinterPane)
{
    struct Row {
        const char* mode;
        Pane pane;
        std::function<bool(const ConnectState&)> connect;
    };
    // Modes that name no known pane, including "settings-dark" and "anything", open the print
    // pane; only the printer modes stage a connect state.
    const Row rows[] = {
        { "printer-found", Pane::printer, foundBoth },
        { "printer-failed", Pane::printer, failedNotFound },
        { "printer", Pane::printer, untouched },
        { "settings", Pane::settings, untouched },
        { "settings-dark", Pane::print, untouched },
        { "print", Pane::print, untouched },
        { "anything", Pane::print, untouched },
    };
    // An identifier remembered before the rows must reappear as the first found device's
    // identifier in printer-found.
    const Uuid remembered = Uuid::random();
    Settings::setPrinterID(remembered);
    for (const Row& row : rows) {
        WizardModel& model = WizardWindow::shared().model();
        model.setConnect({});
        showDemoWindow(row.mode, {});
        EXPECT_TRUE(model.demo) << row.mode;
        EXPECT_TRUE(MainWindow::shared().isOpen()) << row.mode;
        EXPECT_EQ(MainWindow::shared().model().pane(), row.pane) << row.mode;
        EXPECT_TRUE(row.connect(model.connect())) << row.mode;
    }
    showDemoWindow("printer-found", {});
    const auto& found = std::get<ConnectState::Found>(WizardWindow::shared().model().connect().value);
    EXPECT_EQ(found.devices[0].id, remembered);
}

TEST(DemoModesTest, WindowModesWithoutARememberedPrinterMakeAnIdentifier)
{
    // Without a remembered printer, printer-found still yields both samples, with distinct
    // identifiers.
    Settings::setPrinterID(std::nullopt);
    showDemoWindow("printer-found", {});
    EXPECT_TRUE(foundBoth(WizardWindow::shared().model().connect()));
}

TEST(DemoModesTest, WindowAndBatchModesAddTheFilesInOrderAndReportTheWindow)
{
    const std::string folder = makeTempDir("documents");
    // The files are listed two before one, so the checks show the batch keeps argument order
    // rather than sorting by name.
    const std::vector<std::string> files = { folder + "/two.pdf", folder + "/one.pdf" };
    for (const std::string& file : files)
        writeFileBytes(file, labelPdf(1));
    StderrCapture log;
    showDemoBatch("preview", files);
    BatchModel& batch = MainWindow::shared().model().batch();
    EXPECT_FALSE(batch.printWhenReady());
    ASSERT_EQ(batch.files().size(), 2u);
    EXPECT_EQ(batch.files()[0].name, "two");
    EXPECT_EQ(batch.files()[1].name, "one");
    EXPECT_EQ(MainWindow::shared().model().pane(), Pane::print);
    // The window reports its native identifier on stderr after "window-id "; the loop is pumped
    // until that exact line appears.
    const std::string id = "window-id " + std::to_string(MainWindow::shared().window()->winId());
    EXPECT_TRUE(processUntil([&] { return log.text().find(id) != std::string::npos; }));

    // "print" with no files only switches the existing batch to print when ready, and the later
    // window mode appends its file to the same batch, giving three.
    showDemoBatch("print", {});
    EXPECT_TRUE(batch.printWhenReady());
    showDemoWindow("settings", { files[0] });
    EXPECT_EQ(batch.files().size(), 3u);
}

} // namespace
} // namespace dotwren
