/*
 * Tests the tray status item. MenuBarController turns StatusCenter snapshots into an icon state, a
 * title, a tool tip and a menu that is rebuilt when it opens, and turns menu commands into calls
 * on the print window link, the termination handler, the setup wizard and recoveries. Each test
 * changes the shared status with updateStatus or StatusCenter::update and then reads the
 * controller. The fixture makes the printer look set up and settles the status before each test;
 * rows that need another state override the installed flag or the printer themselves, and tests
 * that plug in handlers remove them at the end.
 */
#include "app/tray/MenuBarController.h"

#include "app/tray/MenuController.h"
#include "app/tray/PrintWindowLink.h"
#include "app/tray/StatusIconEngine.h"
#include "app/tray/Termination.h"
#include "app/tray/TraySymbols.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "links/base/TimeScale.h"
#include "links/ble/BlePlatform.h"
#include "tests/support/MainLoop.h"
#include "tests/support/SampleJob.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/StatusSettle.h"
#include "tests/support/TrayMenu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <chrono>

namespace dotwren {
namespace {

using namespace test;

// Records the error as having just happened, with the given seen flag.
void setError(StatusCenter::Snapshot& snapshot, const UserError& error, bool seen)
{
    snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), error };
    snapshot.errorSeen = seen;
}

// A status item over a printer that is set up: the queue counts as installed and a printer is remembered.
class MenuBarControllerTest : public testing::Test {
protected:
    // Settings are written before the controller is built, so its first state already shows a
    // set-up printer, and settling afterwards lets that state arrive.
    void SetUp() override
    {
        useLook(Look::light);
        Setup::overrideInstalled(true);
        Settings::setSetupFinished(true);
        Settings::setPrinterID(Uuid::random());
        Settings::setPrinterName("ITPP130B-5C2E");
        controller = std::make_unique<MenuBarController>(opts);
        settleStatus();
    }

    // Tests put lambdas into the link that capture their locals, so the link is cleared before
    // those locals go away.
    void TearDown() override { printWindowLink() = {}; }

    Options opts;
    std::unique_ptr<MenuBarController> controller;
};

// The badge rows show the rule: an unseen error, or a missing queue without an error, sets the
// badge, and a seen error clears it even while the queue is missing.
TEST_F(MenuBarControllerTest, TheBadgeAsksForAttentionUntilTheErrorIsSeen)
{
    struct Row {
        const char* name;
        bool installed;
        bool error;
        bool seen;
        bool badge;
    };
    const Row rows[] = {
        { "ready", true, false, false, false },
        { "an unseen error", true, true, false, true },
        { "a seen error", true, true, true, false },
        { "the queue missing without an error", false, false, false, true },
        { "an unseen error with the queue missing", false, true, false, true },
        { "a seen error with the queue missing", false, true, true, false },
    };
    for (const Row& row : rows) {
        Setup::overrideInstalled(row.installed);
        updateStatus([&](StatusCenter::Snapshot& snapshot) {
            // The previous row's error is removed first, so a row without one really has none.
            snapshot.lastError.reset();
            if (row.error)
                setError(snapshot, UserError::noResponse, row.seen);
        });
        ASSERT_TRUE(controller->iconState()) << row.name;
        EXPECT_EQ(controller->iconState()->badge, row.badge) << row.name;
        // No row sets an activity, so the icon never shows printing here.
        EXPECT_FALSE(controller->iconState()->printing) << row.name;
    }
}

TEST_F(MenuBarControllerTest, EveryBusyActivityShowsThePrinterWithPaper)
{
    struct Row {
        Activity activity;
        bool printing;
        QString title;
        QString toolTip;
    };
    // Only printing puts a percentage in the title, and it is cut off, not rounded: 0.375 gives
    // 37% and 0.999 gives 99%; the tool tip names the label only when a job has more than one.
    const Row rows[] = {
        { Activity::checking(), true, "", "Dotwren · Checking the connection…" },
        { Activity::connecting(), true, "", "Dotwren · Connecting to ITPP130B-5C2E…" },
        { Activity::preparing("test label"), true, "", "Dotwren · Preparing test label…" },
        { Activity::printing(1, 1, 0.375), true, " 37%", "Dotwren · Printing 37%" },
        { Activity::printing(2, 3, 0.999), true, " 99%", "Dotwren · Printing label 2 of 3 99%" },
        { Activity::idle(), false, "", "Dotwren · Ready to print" },
    };
    for (const Row& row : rows) {
        updateStatus([&](StatusCenter::Snapshot& snapshot) { snapshot.activity = row.activity; });
        const std::string name = row.toolTip.toStdString();
        ASSERT_TRUE(controller->iconState()) << name;
        EXPECT_EQ(controller->iconState()->printing, row.printing) << name;
        EXPECT_EQ(controller->title(), row.title) << name;
        EXPECT_EQ(controller->item()->toolTip(), row.toolTip) << name;
        // The tray gets the picture of exactly that state.
        const QImage shown = controller->item()->icon().pixmap(22, 22).toImage();
        const QImage expected = StatusIconEngine(*controller->iconState(), traySymbol).draw(22);
        // Both images are compared in the same format, so only their pixels can differ.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) << name;
    }
}

TEST_F(MenuBarControllerTest, AProgressFloodHandsTheTrayOneIconPerPercent)
{
    // A count relative to the start, so icons handed over during setup don't matter.
    const int before = controller->iconsHanded();
    // Two labels with 1000 steps each: 2000 updates, but the percentage only takes the values 0 to
    // 99 for each label.
    for (int label = 1; label <= 2; ++label)
        for (int step = 0; step < 1000; ++step) {
            StatusCenter::shared().update([&](StatusCenter::Snapshot& snapshot) {
                snapshot.activity = Activity::printing(label, 2, step / 1000.0);
            });
            // The main thread sees every step, as when it keeps up with the job.
            QCoreApplication::processEvents();
        }
    // The final idle state is the one extra icon in the count below.
    updateStatus([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::idle(); });
    // 0 % to 99 % for each label (the second revisits the first one's states), then idle again.
    EXPECT_EQ(controller->iconsHanded() - before, 2 * 100 + 1);
    EXPECT_EQ(controller->title(), "");
    // After printing, the icon state goes back to the default.
    EXPECT_EQ(controller->iconState(), StatusIconState {});
}

TEST_F(MenuBarControllerTest, TheMenuFollowsTheStatus)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        QStringList top;
        bool addPrinterItem;
    };
    // The commands that follow the state-dependent items in every row.
    const QStringList commands = { "---", "Open Dotwren", "Print Files…" };
    // Both helpers return closures that capture by value, because they run later, inside the loop.
    const auto busy = [](Activity activity) {
        return [activity] { updateStatus([&](StatusCenter::Snapshot& snapshot) { snapshot.activity = activity; }); };
    };
    const auto error = [](const UserError& e) {
        return [e] { updateStatus([&](StatusCenter::Snapshot& snapshot) { setError(snapshot, e, false); }); };
    };
    // These asserts pin each error's recovery, on which the rows' expected first item rests.
    ASSERT_EQ(UserError::noResponse.recovery, Recovery::tryAgain);
    ASSERT_EQ(UserError::bluetoothOff.recovery, Recovery::openBluetoothSettings);
    ASSERT_EQ(UserError::emptyPDF.recovery, Recovery::none);
    // While anything is busy, Print Test Label is disabled; printing adds Cancel Printing at the
    // top, an error with a recovery adds its recovery item, and a missing queue adds Finish Setup
    // and the Add Printer entry.
    const Row rows[] = {
        { "ready", [] {}, commands + QStringList { "Print Test Label" }, false },
        { "checking", busy(Activity::checking()), commands + QStringList { "Print Test Label (disabled)" }, false },
        { "connecting", busy(Activity::connecting()), commands + QStringList { "Print Test Label (disabled)" }, false },
        { "preparing", busy(Activity::preparing("x")), commands + QStringList { "Print Test Label (disabled)" },
            false },
        { "printing", busy(Activity::printing(1, 2, 0.5)),
            QStringList { "Cancel Printing" } + commands + QStringList { "Print Test Label (disabled)" }, false },
        { "an error to try again", error(UserError::noResponse),
            QStringList { "Try Again" } + commands + QStringList { "Print Test Label" }, false },
        { "an error for the Bluetooth settings", error(UserError::bluetoothOff),
            QStringList { "Open Bluetooth Settings…" } + commands + QStringList { "Print Test Label" }, false },
        { "an error without a recovery", error(UserError::emptyPDF), commands + QStringList { "Print Test Label" },
            false },
        { "not set up", [] { Setup::overrideInstalled(false); },
            QStringList { "Finish Setup…" } + commands + QStringList { "Print Test Label" }, true },
    };
    for (const Row& row : rows) {
        // The status and the installed flag are reset before each row is arranged.
        updateStatus([](StatusCenter::Snapshot& snapshot) { snapshot = {}; });
        Setup::overrideInstalled(true);
        row.arrange();
        openMenu(controller->menu());
        const QStringList lines = menuLines(controller->menu());
        // More lines than the expected top items plus the header, so the slices below stay in
        // range.
        ASSERT_GT(lines.size(), row.top.size() + 1) << row.name;
        EXPECT_EQ(lines.first(), "[header]") << row.name;
        // Skips the header line and compares only the row's leading items.
        EXPECT_EQ(lines.mid(1, row.top.size()), row.top) << row.name;
        // The Help submenu offers adding the printer only while the queue is missing.
        EXPECT_EQ(lines.contains(" > Add Printer to System Printers…"), row.addPrinterItem) << row.name;
    }
    // The rest of the menu, below the label size's submenu.
    const QStringList lines = menuLines(controller->menu());
    // The last row left the queue missing, so the expected rest includes the Add Printer entry and
    // no Try Again item.
    const QStringList rest = lines.mid(lines.indexOf(" > 40 × 30 mm") + 1);
    const QStringList expected = { "---", "Settings…", "Help", " > Setup Assistant…",
        " > Add Printer to System Printers…", " > Open Printer Settings", " > Show Log", " > ---",
        " > Dotwren Website (disabled)", " > Contact Support (disabled)", " > About Dotwren", "Quit Dotwren" };
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(menuItem(controller->menu(), "Open Dotwren")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(menuItem(controller->menu(), "Print Files…")->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(menuItem(controller->menu(), "Print Files…")->toolTip(), "PDFs and images, with a preview");
    EXPECT_EQ(menuItem(controller->menu(), "Settings…")->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(menuItem(controller->menu(), "Quit Dotwren")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(menuItem(controller->menu(), "Try Again"), nullptr);
}

TEST_F(MenuBarControllerTest, TheLabelItemNamesTheLoadedSizeAndChecksItsEntry)
{
    struct Row {
        LabelSize loaded;
        QString title;
        QString checked;
    };
    // Near sizes snap to a preset: differences of 0.3 and 0.4 mm still match, while 0.5 mm does
    // not; whole millimetres print bare, others with two decimals, as in 57.50.
    const Row rows[] = {
        { { 101.6, 152.4 }, "Labels: 4 × 6 in", "4 × 6 in" },
        { { 100.3, 149.6 }, "Labels: 100 × 150 mm", "100 × 150 mm" },
        { { 50, 25 }, "Labels: 50 × 25 mm", "" },
        { { 57.5, 30 }, "Labels: 57.50 × 30 mm", "" },
        { { 100, 150.5 }, "Labels: 100 × 150.50 mm", "" },
        // Half a millimetre short of 4 × 6 in, the print bar's custom size as well.
        { { 101.6, 151.9 }, "Labels: 101.60 × 151.90 mm", "" },
    };
    for (const Row& row : rows) {
        Settings::setLabel(row.loaded);
        openMenu(controller->menu());
        QAction* item = menuItem(controller->menu(), row.title);
        ASSERT_NE(item, nullptr) << row.title.toStdString() << "\n"
                                 << menuLines(controller->menu()).join('\n').toStdString();
        EXPECT_EQ(item->toolTip(), "Used for A4 and Letter pages");
        ASSERT_NE(item->menu(), nullptr);
        const QList<QAction*> entries = item->menu()->actions();
        // A disabled heading and twelve sizes.
        ASSERT_EQ(entries.size(), 13);
        EXPECT_EQ(entries[0]->text(), "Labels loaded in the printer");
        EXPECT_FALSE(entries[0]->isEnabled());
        QStringList checked;
        for (QAction* entry : entries)
            if (entry->isChecked())
                checked << entry->text();
        EXPECT_EQ(checked.join(','), row.checked) << row.title.toStdString();
        // A one-of choice: the entries form one exclusive group, shown with radio indicators.
        QActionGroup* group = entries[1]->actionGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isExclusive());
        // The group holds every entry except the heading.
        EXPECT_EQ(group->actions(), entries.mid(1));
    }
    // An entry's data uses the same formatting as its title: two decimals for the inch size, bare
    // whole numbers for A6.
    EXPECT_EQ(menuItem(controller->menu(), "4 × 6 in")->data(), QVariant(QStringLiteral("101.60x152.40")));
    EXPECT_EQ(menuItem(controller->menu(), "105 × 148 mm (A6)")->data(), QVariant(QStringLiteral("105x148")));
}

TEST_F(MenuBarControllerTest, OpeningTheMenuMarksTheErrorSeenAndTheBadgeGoes)
{
    updateStatus([](StatusCenter::Snapshot& snapshot) { setError(snapshot, UserError::emptyPDF, false); });
    ASSERT_TRUE(controller->iconState()->badge);
    openMenu(controller->menu());
    // Opening the menu marks the error seen at once, but the badge only goes once the status has
    // settled.
    EXPECT_TRUE(StatusCenter::shared().snapshot().errorSeen);
    settleStatus();
    EXPECT_FALSE(controller->iconState()->badge);
    // The status itself stays: only the badge was asking for attention.
    EXPECT_EQ(controller->header().status().title, "Last label didn’t print");
    EXPECT_EQ(controller->item()->toolTip(), "Dotwren · Last label didn’t print");
}

TEST_F(MenuBarControllerTest, TheHeaderIsKeptAcrossRebuildsAndShowsTheStatus)
{
    openMenu(controller->menu());
    // The header is the menu's first action, a widget action that stays disabled so it can't be
    // triggered.
    auto* header = qobject_cast<QWidgetAction*>(controller->menu().actions().first());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isEnabled());
    // The header's text is the title and the detail joined by a full stop.
    EXPECT_EQ(header->text(), "Ready to print. ITPP130B-5C2E");
    updateStatus([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::printing(1, 1, 0.5); });
    // The text follows the status without reopening the menu.
    EXPECT_EQ(header->text(), "Printing. 50% sent to ITPP130B-5C2E");
    openMenu(controller->menu());
    // Reopening rebuilds the menu but keeps the same header action.
    EXPECT_EQ(controller->menu().actions().first(), header);
    EXPECT_EQ(header->defaultWidget()->accessibleName(), "Printing. 50% sent to ITPP130B-5C2E");
}

TEST_F(MenuBarControllerTest, AnOpenMenuMakesRoomWhenTheHeaderGrows)
{
    // Showing the menu lays it out, so actionGeometry gives real sizes.
    controller->menu().popup(QPoint(0, 0));
    settle();
    auto* header = qobject_cast<QWidgetAction*>(controller->menu().actions().first());
    const int oneLine = controller->menu().actionGeometry(header).height();
    updateStatus([](StatusCenter::Snapshot& snapshot) {
        snapshot.event = "A note long enough to need a second line of detail below the title";
    });
    settle();
    const int twoLines = controller->menu().actionGeometry(header).height();
    EXPECT_GT(twoLines, oneLine);
    EXPECT_GE(twoLines, header->defaultWidget()->sizeHint().height());
    EXPECT_GE(controller->menu().height(), controller->menu().sizeHint().height());
    controller->menu().hide();
}

TEST_F(MenuBarControllerTest, CommandsReachThePrintWindowAndTheTermination)
{
    QStringList calls;
    // The pane is optional; when none is given, the call is recorded as last.
    printWindowLink().show = [&](std::optional<Pane> pane) {
        calls << "show " + QString::fromStdString(pane ? pane->rawValue() : "last");
    };
    printWindowLink().chooseFiles = [&] { calls << "choose files"; };
    setTerminationHandler([&] { calls << "terminate"; });
    // Print Files is triggered twice to show that a repeated command still gives exactly one call.
    const std::pair<QString, QString> rows[] = {
        { "Open Dotwren", "show last" },
        { "Settings…", "show settings" },
        { "Print Files…", "choose files" },
        { "Print Files…", "choose files" },
        { "Quit Dotwren", "terminate" },
    };
    for (const auto& [text, call] : rows) {
        calls.clear();
        openMenu(controller->menu());
        menuItem(controller->menu(), text)->trigger();
        EXPECT_EQ(calls, QStringList { call }) << text.toStdString();
    }
    // Without a tray that tells where the icon is, a left click opens the print window.
    calls.clear();
    // Emits the tray's activation signal itself, as a left click would.
    emit controller->item()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(calls, QStringList { "show last" });
    // The termination handler is cleared so it doesn't reach the destroyed local list.
    setTerminationHandler({});
}

TEST_F(MenuBarControllerTest, SetupOpensAtTheStepThatFits)
{
    struct Row {
        bool installed;
        bool printer;
        WizardStep step;
    };
    // Without a printer, setup starts at connect whether or not the queue is installed; a known
    // printer without the queue goes to add, and with both set, to welcome.
    const Row rows[] = {
        { true, true, WizardStep::welcome },
        { true, false, WizardStep::connect },
        { false, false, WizardStep::connect },
        { false, true, WizardStep::add },
    };
    for (const Row& row : rows) {
        Setup::overrideInstalled(row.installed);
        Settings::setPrinterID(row.printer ? std::optional(Uuid::random()) : std::nullopt);
        // Starting at labels shows that each row's step comes from openSetup and not from the row
        // before.
        WizardWindow::shared().model().setStep(WizardStep::labels);
        controller->openSetup();
        EXPECT_EQ(WizardWindow::shared().model().step(), row.step) << row.installed << row.printer;
        EXPECT_TRUE(WizardWindow::shared().isOpen());
    }
    WizardWindow::shared().model().setStep(WizardStep::labels);
    // openAddStep goes to the add step whatever the current state.
    controller->openAddStep();
    EXPECT_EQ(WizardWindow::shared().model().step(), WizardStep::add);
}

TEST_F(MenuBarControllerTest, ARecoveryItemRunsItsRecoveryAndNothingElse)
{
    struct Row {
        const char* name;
        QVariant data;
        bool withController;
        WizardStep step;
        bool checks;
    };
    // Data that is missing, not text, an unknown name or none changes nothing; changePrinter moves
    // to connect, runSetup keeps the step, and tryAgain without a stored job checks the connection
    // only while a menu controller is registered.
    const Row rows[] = {
        { "no value", QVariant(), true, WizardStep::labels, false },
        { "not text", QVariant(3), true, WizardStep::labels, false },
        { "not a raw value", QVariant(QStringLiteral("reboot")), true, WizardStep::labels, false },
        { "none", QVariant(QStringLiteral("none")), true, WizardStep::labels, false },
        { "change printer", QVariant(QStringLiteral("changePrinter")), true, WizardStep::connect, false },
        { "run setup keeps the step", QVariant(QStringLiteral("runSetup")), true, WizardStep::labels, false },
        { "try again without a job nor a status item", QVariant(QStringLiteral("tryAgain")), false, WizardStep::labels,
            false },
        { "try again without a job checks the connection", QVariant(QStringLiteral("tryAgain")), true,
            WizardStep::labels, true },
    };
    // With no stored failed job, the tryAgain rows fall back to checking the connection.
    ASSERT_FALSE(hasFailedJob());
    // The connection check searches a radio with no printer in reach, quickly.
    setTimeScale(0.02);
    const auto radio = SimBleRadio::install();
    for (const Row& row : rows) {
        setMenuController(row.withController ? controller.get() : nullptr);
        WizardWindow::shared().model().setStep(WizardStep::labels);
        QAction item;
        item.setData(row.data);
        // The recovery is read from the action's data.
        controller->runRecovery(&item);
        EXPECT_EQ(WizardWindow::shared().model().step(), row.step) << row.name;
        EXPECT_EQ(StatusCenter::shared().snapshot().activity == Activity::checking(), row.checks) << row.name;
    }
    // A null action is passed as well, after the rows.
    controller->runRecovery(nullptr);
    setMenuController(nullptr);
    // The last row's connection check finds no printer and must end in an error.
    EXPECT_TRUE(processUntil([] { return StatusCenter::shared().snapshot().lastError.has_value(); }));
    // Removes the simulated radio's platform for later tests.
    installBlePlatform(nullptr);
}

TEST_F(MenuBarControllerTest, TryAgainPrintsTheStoredJob)
{
    const std::string output = QDir::homePath().toStdString() + "/retried.tspl";
    FailedJob job { PrintContent::labels({ sampleLabel(96, 40) }), Options(), "stored" };
    // The job writes to a file instead of a printer, so its output shows the retry ran.
    job.opts.dryRun = output;
    setLastFailedJob(job);
    QAction item;
    item.setData(QStringLiteral("tryAgain"));
    controller->runRecovery(&item);
    EXPECT_TRUE(processUntil([&] { return QFileInfo(QString::fromStdString(output)).size() > 0; }));
    // After a successful retry, the stored job is dropped.
    EXPECT_TRUE(processUntil([] { return !hasFailedJob(); }));
}

TEST_F(MenuBarControllerTest, ALabelEntryWithoutASizeChangesNothing)
{
    Settings::setLabel({ 100, 150 });
    int refreshed = 0;
    printWindowLink().refreshSettings = [&] { ++refreshed; };
    // No value, a number, text that is not a size and a zero width are each rejected.
    for (const QVariant& data :
        { QVariant(), QVariant(4), QVariant(QStringLiteral("big")), QVariant(QStringLiteral("0x30")) }) {
        QAction item;
        item.setData(data);
        controller->setLabel(&item);
    }
    controller->setLabel(nullptr);
    EXPECT_EQ(Settings::label(), (LabelSize { 100, 150 }));
    // With nothing changed, the print window is never asked to refresh its settings.
    EXPECT_EQ(refreshed, 0);
}

} // namespace
} // namespace dotwren

namespace dotwren {
namespace {

using namespace test;

TEST_F(MenuBarControllerTest, TheMenuAsShownInEachState)
{
    const std::pair<QString, std::function<void(StatusCenter::Snapshot&)>> states[] = {
        { "ready", [](StatusCenter::Snapshot&) {} },
        { "printing", [](StatusCenter::Snapshot& s) { s.activity = Activity::printing(2, 3, 0.375); } },
        { "error", [](StatusCenter::Snapshot& s) { setError(s, UserError::noResponse, false); } },
        { "two-lines",
            [](StatusCenter::Snapshot& s) { s.event = "Connected just now, and this note needs a second line"; } },
    };
    for (const Look look : { Look::light, Look::dark }) {
        useLook(look);
        for (const auto& [name, change] : states) {
            updateStatus([&](StatusCenter::Snapshot& snapshot) {
                // The snapshot is reset before each state, so changes don't build up from one
                // state to the next.
                snapshot = {};
                change(snapshot);
            });
            controller->menu().popup(QPoint(0, 0));
            const QImage shot = saveScreenshot(controller->menu(), "tray", "menu-" + name, look);
            auto* header = qobject_cast<QWidgetAction*>(controller->menu().actions().first());
            // The header gets the room it asks for, and the menu the room its items ask for.
            EXPECT_GE(controller->menu().actionGeometry(header).height(), header->defaultWidget()->sizeHint().height())
                << name.toStdString();
            // The screenshot is in device pixels, so the size hint is scaled by the device pixel
            // ratio.
            EXPECT_GE(shot.height(), controller->menu().sizeHint().height() * shot.devicePixelRatio());
            controller->menu().hide();
        }
        // A 4 × 6 in label makes the submenu's title known, so it can be found by text.
        Settings::setLabel({ 101.6, 152.4 });
        controller->menu().popup(QPoint(0, 0));
        QMenu* sizes = menuItem(controller->menu(), "Labels: 4 × 6 in")->menu();
        const QImage sizesShot = saveScreenshot(*sizes, "tray", "menu-labels", look);
        EXPECT_GE(sizesShot.width(), sizes->sizeHint().width() * sizesShot.devicePixelRatio());
        sizes->hide();
        controller->menu().hide();
        // The Help submenu is shot on its own after the main menu is hidden.
        QMenu* help = menuItem(controller->menu(), "Help")->menu();
        const QImage shot = saveScreenshot(*help, "tray", "menu-help", look);
        EXPECT_GE(shot.width(), help->sizeHint().width() * shot.devicePixelRatio());
        help->hide();
    }
}

} // namespace
} // namespace dotwren
