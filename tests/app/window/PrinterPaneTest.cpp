/*
 * Tests of the printer pane, driven through the app model and the assistant's shared WizardModel,
 * with devices supplied by a simulated radio. Most cases stage a remembered printer in Settings, a
 * job activity, a last error and a connect state, settle the event loop, then read the pane's row
 * icons, titles, button titles, enabled states and tab stops. Other tests run real flows:
 * searching and connecting to a nearby printer, printing the self-test, forgetting the printer,
 * retrying after a job error, opening the assistant and switching open-at-login. TearDown idles
 * the connect state and drains the job queue so no work leaks into the next test.
 */
#include "app/window/PrinterPane.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/SymbolView.h"
#include "app/start/AppWiring.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/NearbyPrinterRow.h"
#include "app/window/form/RowLabel.h"
#include "app/window/form/SwitchToggle.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/system/Setup.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PaneQuery.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/TabStops.h"
#include "tests/support/WizardStaging.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace dotwren::test {
namespace {

// The title a remembered MUNBYN printer shows; it is also what the model picker shows for that
// profile.
const QString munbynName = "MUNBYN ITPP130B";
// The device name the remembered row's detail line shows for a printer remembered by
// rememberPrinter.
const QString storedName = "ITPP130B-5C2E";

// The printer pane against the app model and the assistant's one model, with the simulated printer in reach.
class PrinterPaneTest : public PrintWindowTest {
protected:
    // The pane is built only after the base setup, since it needs the app model and the shared
    // assistant model.
    void SetUp() override
    {
        PrintWindowTest::SetUp();
        pane = new PrinterPane(*model, printer());
        host(pane);
    }

    // Idling the connect state and running an empty task through the job queue lets queued work
    // finish before the base teardown runs.
    void TearDown() override
    {
        printer().setConnect({});
        jobQueue().sync([] {});
        PrintWindowTest::TearDown();
    }

    // The pane and the assistant window share this one model, so state set here is what the
    // assistant shows as well.
    static WizardModel& printer() { return WizardWindow::shared().model(); }

    // Settling after the change lets the pane rebuild its rows before a test reads them.
    void show(ConnectState state)
    {
        printer().setConnect(std::move(state));
        settle();
    }

    // The search row's object name gives its kind: "prompt", "searching", "connecting" or "failed"
    // in the cases below.
    QString searchKind() const { return pane->searchRow()->objectName(); }
    // The remembered row's buttons, including the "more" menu button, live in a child widget named
    // "controls".
    QWidget* controls() const { return pane->rememberedRow()->findChild<QWidget*>("controls"); }
    RowLabel* rememberedLabel() const { return pane->rememberedRow()->findChild<RowLabel*>(); }
    QList<NearbyPrinterRow*> nearbyRows() const { return pane->nearbySection()->findChildren<NearbyPrinterRow*>(); }

    // Keeps draining the job queue until the status center reports nothing busy; the result is
    // processUntil's, true once idle.
    bool idleAgain()
    {
        return processUntil([] {
            jobQueue().sync([] {});
            return !StatusCenter::shared().snapshot().busy();
        });
    }

    PrinterPane* pane = nullptr;
};

// Where a case's failure comes from: none, the assistant's search (a failed connect state) or a
// job (the model's last error).
enum class Source { none, search, job };

// One case of the state table: the staged inputs first, then what the remembered row and the
// search row must show.
struct StateCase {
    const char* name;
    bool remembered;
    Source source;
    std::optional<UserError> error;
    Activity activity;
    ConnectState connect;
    // The row of the remembered printer: its icon, title, detail, buttons and whether they work.
    QString icon;
    QString title;
    QString detail;
    QStringList controls;
    bool controlsEnabled;
    // The search row: its kind, buttons, and whether its search button works.
    QString searchKind;
    QStringList searchButtons;
    bool searchEnabled;
};

// Shorthand that turns the std::string titles and messages of UserError into QString.
QString q(const std::string& text) { return QString::fromStdString(text); }

TEST_F(PrinterPaneTest, RowsFollowThePrinterTheFailureTheActivityAndTheSearch)
{
    const UserError& notFound = UserError::printerNotFound;
    const UserError& noResponse = UserError::noResponse;
    const UserError& denied = UserError::bluetoothDenied;
    const QString check = "checkmark.circle.fill";
    const QString warning = "exclamationmark.triangle.fill";
    // The detail line of a remembered printer with no failure to show.
    const QString connects = storedName + " · Connects when you print";
    const QStringList checkOnly { "Check Connection" };
    const QStringList tryAgain { "Try Again" };
    const QStringList anotherPrinter { "Search Again" };
    const QStringList firstPrinter { "Find My Printer" };
    // A default ConnectState is the idle state, the same one show({}) restores after each case.
    const ConnectState idle;
    // Traced cases: with a search failure and a job error at once, the title shows notFound, so
    // the search failure wins. A job error while printing is hidden behind the check icon with the
    // controls disabled. Bluetooth off adds an Open Bluetooth Settings… button before Try Again.
    const StateCase cases[] = {
        { "nothing remembered, idle", false, Source::none, {}, Activity::idle(), idle, {}, {}, {}, {}, false, "prompt",
            firstPrinter, true },
        { "remembered, idle", true, Source::none, {}, Activity::idle(), idle, check, munbynName, connects, checkOnly,
            true, "prompt", anotherPrinter, true },
        { "remembered, connected by the assistant", true, Source::none, {}, Activity::idle(),
            { ConnectState::Connected { storedName.toStdString() } }, check, munbynName, connects, checkOnly, true,
            "prompt", anotherPrinter, true },
        { "remembered, printing", true, Source::none, {}, Activity::printing(1, 3, 0.3), idle, check, munbynName,
            connects, checkOnly, false, "prompt", anotherPrinter, false },
        { "remembered, searching", true, Source::none, {}, Activity::idle(), { ConnectState::Searching {} }, check,
            munbynName, connects, checkOnly, false, "searching", { "Stop" }, true },
        { "remembered, connecting", true, Source::none, {}, Activity::idle(),
            { ConnectState::Connecting { "ITPP130B-0001" } }, check, munbynName, connects, checkOnly, false,
            "connecting", {}, true },
        { "nothing remembered, searching", false, Source::none, {}, Activity::idle(), { ConnectState::Searching {} },
            {}, {}, {}, {}, false, "searching", { "Stop" }, true },
        { "nothing remembered, search failed", false, Source::search, {}, Activity::idle(), failedWith(notFound), {},
            {}, {}, {}, false, "failed", tryAgain, true },
        { "nothing remembered, search failed while printing", false, Source::search, {}, Activity::checking(),
            failedWith(notFound), {}, {}, {}, {}, false, "failed", tryAgain, true },
        { "remembered, search failed", true, Source::search, {}, Activity::idle(), failedWith(notFound), warning,
            munbynName + " · " + q(notFound.title), storedName + " · " + q(notFound.message), tryAgain, true, "prompt",
            anotherPrinter, true },
        { "remembered, search failed and a job error", true, Source::search, noResponse, Activity::idle(),
            failedWith(notFound), warning, munbynName + " · " + q(notFound.title),
            storedName + " · " + q(notFound.message), tryAgain, true, "prompt", anotherPrinter, true },
        { "remembered, job error at idle", true, Source::job, noResponse, Activity::idle(), idle, warning,
            munbynName + " · " + q(noResponse.title), storedName + " · " + q(noResponse.message), tryAgain, true,
            "prompt", anotherPrinter, true },
        { "remembered, job error while printing", true, Source::job, noResponse, Activity::printing(2, 3, 0.5), idle,
            check, munbynName, connects, checkOnly, false, "prompt", anotherPrinter, false },
        { "remembered, privacy error", true, Source::job, denied, Activity::idle(), idle, warning,
            munbynName + " · " + q(denied.title), storedName + " · " + q(denied.message), tryAgain, true, "prompt",
            anotherPrinter, true },
        { "nothing remembered, privacy failure of the search", false, Source::search, {}, Activity::idle(),
            failedWith(denied), {}, {}, {}, {}, false, "failed", tryAgain, true },
        { "remembered, Bluetooth off", true, Source::job, UserError::bluetoothOff, Activity::idle(), idle, warning,
            munbynName + " · " + q(UserError::bluetoothOff.title),
            storedName + " · " + q(UserError::bluetoothOff.message), { "Open Bluetooth Settings…", "Try Again" }, true,
            "prompt", anotherPrinter, true },
    };
    // Each case starts from nothing remembered and idle, because the reset at the end of the loop
    // restores that ground.
    for (const StateCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.remembered)
            rememberPrinter();
        setActivity(row.activity);
        setLastError(row.error);
        show(row.connect);

        // ASSERT stops this case if the remembered row exists when it must not, or is missing when
        // it must be there, since the checks below read it.
        ASSERT_EQ(pane->rememberedRow() != nullptr, row.remembered);
        if (row.remembered) {
            EXPECT_EQ(pane->rememberedRow()->findChild<SymbolView*>("icon")->symbol(), row.icon);
            EXPECT_EQ(rememberedLabel()->titleLabel()->text(), row.title);
            EXPECT_EQ(rememberedLabel()->detailLabel()->text(), row.detail);
            EXPECT_EQ(buttonTitles(controls()), row.controls);
            EXPECT_EQ(controls()->isEnabled(), row.controlsEnabled);
            // The "more" menu button must follow the same enabled state as the rest of the
            // controls.
            auto* more = controls()->findChild<QToolButton*>("more");
            ASSERT_TRUE(more);
            EXPECT_EQ(more->isEnabled(), row.controlsEnabled);
        }
        EXPECT_EQ(searchKind(), row.searchKind);
        const QStringList searchButtons = buttonTitles(pane->searchRow());
        EXPECT_EQ(searchButtons, row.searchButtons);
        // Only Search Again and Find My Printer follow searchEnabled; every other search-row
        // button, such as Stop or Try Again, must stay enabled, as in "nothing remembered, search
        // failed while printing".
        for (const QString& title : searchButtons) {
            const bool searchButton = title == "Search Again" || title == "Find My Printer";
            EXPECT_EQ(buttonTitled(pane->searchRow(), title)->isEnabled(), searchButton ? row.searchEnabled : true)
                << title.toStdString();
        }
        // No case stages found devices, so the nearby section must stay hidden in all of them.
        EXPECT_FALSE(pane->nearbySection()->isVisibleTo(pane));

        show({});
        setLastError(std::nullopt);
        setActivity(Activity::idle());
        Settings::setPrinterID(std::nullopt);
    }
}

TEST_F(PrinterPaneTest, APrinterRememberedByIdAloneIsNoPrinter)
{
    // An id with no stored name is treated as no printer: no remembered row, and the search row
    // offers Find My Printer.
    Settings::setPrinterID(Uuid::random());
    Settings::setPrinterName(std::nullopt);
    model->refresh();
    settle();
    EXPECT_FALSE(pane->rememberedRow());
    EXPECT_EQ(buttonTitles(pane->searchRow()), QStringList { "Find My Printer" });
}

// Each profile brings its own model footer and search buttons; the Phomemo 241 row adds a
// Bluetooth Settings… button.
TEST_F(PrinterPaneTest, FootersAndButtonsFollowThePrinterModel)
{
    const struct {
        PrinterProfile profile;
        QString modelFooter;
        QStringList searchButtons;
    } rows[] = {
        { PrinterProfile::munbyn, "Choose the exact model shown on the printer’s label.", { "Find My Printer" } },
        { PrinterProfile::phomemo241,
            "Experimental: this profile still needs a test on a real printer. Start with one test label.",
            { "Bluetooth Settings…", "Find My Printer" } },
    };
    for (const auto& row : rows) {
        printer().selectProfile(row.profile);
        settle();
        EXPECT_EQ(pane->profilePicker()->currentText(), q(row.profile.menuName()));
        EXPECT_EQ(pane->modelSection()->footer()->text(), row.modelFooter);
        // The connection footer starts with "Pair the printer" exactly when the profile uses
        // classic Bluetooth.
        EXPECT_EQ(
            pane->connectionSection()->footer()->text().startsWith("Pair the printer"), row.profile.usesClassic());
        EXPECT_EQ(buttonTitles(pane->searchRow()), row.searchButtons);
    }
    // Bluetooth Settings… stays available while a job runs.
    setActivity(Activity::printing(1, 1, 0));
    // During a job, Bluetooth Settings… stays enabled while the search button does not.
    EXPECT_TRUE(buttonTitled(pane->searchRow(), "Bluetooth Settings…")->isEnabled());
    EXPECT_FALSE(buttonTitled(pane->searchRow(), "Find My Printer")->isEnabled());
}

TEST_F(PrinterPaneTest, TheModelPickerChangesTheModelOnlyWhileNothingRuns)
{
    // Finds the picker row for the Phomemo 520 by its menu name, to choose it through the picker
    // below.
    const int phomemo = pane->profilePicker()->findText(q(PrinterProfile(PrinterProfile::phomemo520).menuName()));
    setActivity(Activity::printing(1, 2, 0.1));
    EXPECT_FALSE(pane->profilePicker()->isEnabled());
    // Even a choice that reaches the picker is refused and the shown model comes back.
    emit pane->profilePicker()->activated(phomemo);
    settle();
    // The refused choice leaves the stored profile on MUNBYN and puts the picker's text back to
    // it.
    EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
    EXPECT_EQ(pane->profilePicker()->currentText(), munbynName);

    setActivity(Activity::idle());
    EXPECT_TRUE(pane->profilePicker()->isEnabled());
    // Setting the index before emitting activated copies what a real user choice does to the combo
    // box.
    pane->profilePicker()->setCurrentIndex(phomemo);
    emit pane->profilePicker()->activated(phomemo);
    settle();
    EXPECT_EQ(Settings::profile(), PrinterProfile::phomemo520);
    // An accepted choice updates both the stored setting and the shared assistant model.
    EXPECT_EQ(printer().profile(), PrinterProfile::phomemo520);
}

TEST_F(PrinterPaneTest, ClickingANearbyPrinterConnectsAndRemembersIt)
{
    rememberPrinter();
    model->refresh();
    settle();
    // The simulated radio offers one MUNBYN device with a -48 signal, and its id is kept to check
    // what gets remembered.
    const Uuid id = radio->addDevice(munbyn("ITPP130B-77AA", -48));
    buttonTitled(pane->searchRow(), "Search Again")->click();
    // Waits until the search finds the device and the pane shows a row for it.
    ASSERT_TRUE(processUntil([&] { return !nearbyRows().isEmpty(); }));
    EXPECT_TRUE(pane->nearbySection()->isVisibleTo(pane));
    const auto& found = std::get<ConnectState::Found>(printer().connect().value);
    EXPECT_EQ(
        nearbyRows()[0]->accessibleName(), "ITPP130B-77AA, " + q(found.devices[0].signal()) + ". Use this printer");
    EXPECT_FALSE(nearbyRows()[0]->checkMark()) << "not the stored printer yet";

    // The empty space between the name and the signal takes the click too.
    NearbyPrinterRow* row = nearbyRows()[0];
    // Clicking the middle of the row hits the gap between the name and the signal.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    ASSERT_TRUE(
        processUntil([&] { return std::holds_alternative<ConnectState::Connected>(printer().connect().value); }));
    settle();
    // Connecting through a row stores that device's id as the remembered printer.
    EXPECT_EQ(Settings::printerID(), id);
    ASSERT_TRUE(pane->rememberedRow());
    EXPECT_EQ(rememberedLabel()->detailLabel()->text(), "ITPP130B-77AA · Connects when you print");
    EXPECT_EQ(searchKind(), "prompt");
    EXPECT_EQ(buttonTitles(pane->searchRow()), QStringList { "Search Again" });
}

TEST_F(PrinterPaneTest, TheAssistantAndThePaneShowTheSameSearchAndModel)
{
    // The assistant is opened at its connect step so its model picker can be checked during the
    // pane's search.
    WizardWindow::shared().show(WizardStep::connect);
    settle();
    buttonTitled(pane->searchRow(), "Find My Printer")->click();
    settle();
    EXPECT_EQ(searchKind(), "searching");
    auto* assistantPicker = WizardWindow::shared().window()->findChild<QComboBox*>("printerModel");
    ASSERT_TRUE(assistantPicker);
    // A search started from the pane disables the model picker in both the assistant and the pane.
    EXPECT_FALSE(assistantPicker->isEnabled()) << "no model change during the pane's search";
    EXPECT_FALSE(pane->profilePicker()->isEnabled());
    // The search is stopped and the test waits for idle before choosing a model, since the pickers
    // are disabled while it runs.
    printer().stopSearch();
    ASSERT_TRUE(processUntil([] { return std::holds_alternative<ConnectState::Idle>(printer().connect().value); }));
    settle();

    // A model chosen in the assistant shows in the pane at once.
    const int phomemo = assistantPicker->findText(q(PrinterProfile(PrinterProfile::phomemo241).menuName()));
    assistantPicker->setCurrentIndex(phomemo);
    emit assistantPicker->activated(phomemo);
    settle();
    EXPECT_EQ(pane->profilePicker()->currentText(), assistantPicker->currentText());
    EXPECT_EQ(buttonTitles(pane->searchRow()), (QStringList { "Bluetooth Settings…", "Find My Printer" }));
    WizardWindow::shared().window()->close();
    settle();
}

TEST_F(PrinterPaneTest, TheCheckMarkIsOnlyOnTheStoredPrinter)
{
    // Two nearby devices share the stored name; only the one whose id matches the stored id may
    // get the check mark, so matching is by id, not by name.
    const Uuid stored = Uuid::random();
    Settings::rememberPrinter(stored, "ITPP130B-0002", Settings::profile());
    const std::vector<NearbyDevice> devices {
        { Uuid::random(), "ITPP130B-0001", -40 },
        { stored, "ITPP130B-0002", -60 },
        { Uuid::random(), "ITPP130B-0002", -80 },
    };
    show({ ConnectState::Found { devices } });
    const QList<NearbyPrinterRow*> rows = nearbyRows();
    ASSERT_EQ(rows.size(), 3);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(rows[index]->nameLabel()->fullText(), q(devices[index].name));
        EXPECT_EQ(rows[index]->checkMark() != nullptr, index == 1) << index;
    }
}

TEST_F(PrinterPaneTest, TabGoesThroughThePaneAsItReadsAfterEveryChange)
{
    const NearbyDevice nearby { Uuid::random(), "ITPP130B-0001", -40 };
    const QString nearbyStop = "ITPP130B-0001, " + q(nearby.signal()) + ". Use this printer · button";
    const QString picker = "Printer model · combo box";
    const QString login = "Open at login · check box";
    const struct {
        const char* name;
        bool remembered;
        ConnectState connect;
        QStringList stops;
    } rows[] = {
        { "nothing remembered", false, {}, { picker, "Find My Printer · button", login } },
        { "remembered, printers found", true, { ConnectState::Found { { nearby } } },
            { picker, "Check Connection · button", "More for this printer · menu button", "Search Again · button",
                nearbyStop, login } },
        { "nothing remembered, search failed", false, failedWith(UserError::printerNotFound),
            { picker, "Try Again · button", login } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.remembered)
            rememberPrinter();
        else
            Settings::setPrinterID(std::nullopt);
        model->refresh();
        show(row.connect);
        // When the print queue is not installed, an Add Printer… stop is expected just before the
        // last stop, the login switch.
        QStringList expected = row.stops;
        if (!model->installed())
            expected.insert(expected.size() - 1, "Add Printer… · button");
        EXPECT_EQ(spokenTabStops(pane), expected);
    }
    // The switch's accessible description gives the reason the setting exists.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pane->openAtLoginSwitch())->text(QAccessible::Description),
        "Needed to print from other apps");
}

TEST_F(PrinterPaneTest, StopDuringASearchReturnsToThePrompt)
{
    // Find My Printer starts a search, so the row switches to its "searching" kind with a Stop
    // button.
    buttonTitled(pane->searchRow(), "Find My Printer")->click();
    settle();
    ASSERT_EQ(searchKind(), "searching");
    buttonTitled(pane->searchRow(), "Stop")->click();
    // Stopping must bring the connect state back to idle, and with nothing remembered the row
    // returns to its prompt.
    ASSERT_TRUE(processUntil([] { return std::holds_alternative<ConnectState::Idle>(printer().connect().value); }));
    settle();
    EXPECT_TRUE(std::holds_alternative<ConnectState::Idle>(printer().connect().value));
    EXPECT_EQ(searchKind(), "prompt");
    EXPECT_EQ(buttonTitles(pane->searchRow()), QStringList { "Find My Printer" });
}

TEST_F(PrinterPaneTest, TheMenuPrintsTheSelfTestAndForgetsThePrinter)
{
    // The remembered printer is a simulated device, so the self-test's writes can be read back
    // from the radio.
    const Uuid id = radio->addDevice(munbyn());
    Settings::rememberPrinter(id, storedName.toStdString(), Settings::profile());
    model->refresh();
    settle();
    auto* more = controls()->findChild<QToolButton*>("more");
    EXPECT_EQ(more->toolTip(), "More for this printer");
    EXPECT_EQ(more->accessibleName(), "More for this printer");
    EXPECT_EQ(more->popupMode(), QToolButton::InstantPopup);
    // The menu holds three items: the self-test, a separator, then Forget This Printer.
    const QList<QAction*> items = more->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Print Self-Test");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Forget This Printer");

    // The self-test runs as a job; the test waits until nothing is busy before reading the writes.
    items[0]->trigger();
    ASSERT_TRUE(idleAgain());
    std::string received;
    // All writes sent to the device are joined so the total byte count can be checked.
    for (const SimWrite& write : radio->writes(id))
        received.append(write.bytes.begin(), write.bytes.end());
    EXPECT_EQ(received.size(), 23u);

    // Forgetting clears the stored id and drops the remembered row, leaving only Find My Printer.
    items[2]->trigger();
    settle();
    EXPECT_FALSE(Settings::printerID());
    EXPECT_FALSE(pane->rememberedRow());
    EXPECT_EQ(buttonTitles(pane->searchRow()), QStringList { "Find My Printer" });
}

TEST_F(PrinterPaneTest, AJobErrorRetriesByCheckingTheConnection)
{
    const Uuid id = radio->addDevice(munbyn());
    Settings::rememberPrinter(id, storedName.toStdString(), Settings::profile());
    // A job error turns the remembered row's button into Try Again.
    setLastError(UserError::noResponse);
    buttonTitled(controls(), "Try Again")->click();
    ASSERT_TRUE(idleAgain());
    settle();
    // Try Again runs one connection check against the device; its success clears the error and
    // brings back Check Connection.
    EXPECT_EQ(radio->connectAttempts(id), 1);
    EXPECT_FALSE(model->lastError()) << "a successful check clears the error";
    EXPECT_EQ(buttonTitles(controls()), QStringList { "Check Connection" });
}

TEST_F(PrinterPaneTest, AddPrinterOpensTheAssistantAtItsAddStep)
{
    // The pane reaches the assistant through the calls the start-up's wiring fills in.
    wireWindows();
    // Forcing the queue to read as not installed makes the pane offer Add Printer and hide the
    // added mark.
    Setup::overrideInstalled(false);
    model->refresh();
    settle();
    const QString queue = q(Setup::queueTitle());
    EXPECT_EQ(pane->queueLabel()->detailLabel()->text(), "Adds “" + queue + "” to the print dialog of every app");
    EXPECT_FALSE(pane->queueAdded()->isVisibleTo(pane));
    pane->addPrinterButton()->click();
    settle();
    EXPECT_TRUE(WizardWindow::shared().isOpen());
    // The button opens the shared assistant directly at its add step.
    EXPECT_EQ(printer().step(), WizardStep::add);
    WizardWindow::shared().window()->close();
    settle();

    // Once installed, the detail text changes, the added mark shows and the Add Printer button is
    // hidden.
    Setup::overrideInstalled(true);
    model->refresh();
    settle();
    EXPECT_EQ(pane->queueLabel()->detailLabel()->text(), "“" + queue + "” is in the print dialog of every app");
    EXPECT_TRUE(pane->queueAdded()->isVisibleTo(pane));
    EXPECT_FALSE(pane->addPrinterButton()->isVisibleTo(pane));
}

TEST_F(PrinterPaneTest, ARefusedLoginItemSnapsTheSwitchBack)
{
    // Clicking on then off checks that a normal switch reaches the setting both ways.
    pane->openAtLoginSwitch()->click();
    EXPECT_TRUE(pane->openAtLoginSwitch()->isChecked());
    EXPECT_TRUE(Setup::opensAtLogin());
    pane->openAtLoginSwitch()->click();
    EXPECT_FALSE(Setup::opensAtLogin());

    // A plain file where the autostart folder belongs refuses the entry.
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    // The autostart folder is removed and a plain file created at its path, so the next attempt to
    // add the entry fails.
    ASSERT_TRUE(QDir(config.filePath("autostart")).removeRecursively());
    QFile blocker(config.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pane->openAtLoginSwitch()->click();
    settle();
    // After the refused change, the switch snaps back off and the model reports open-at-login as
    // off.
    EXPECT_FALSE(pane->openAtLoginSwitch()->isChecked());
    EXPECT_FALSE(model->openAtLogin());
}

TEST_F(PrinterPaneTest, ThirtyPrintersGrowTheSectionAndLongNamesAreElided)
{
    std::vector<NearbyDevice> devices;
    // Thirty devices with signals from -40 down to -69, so the list is longer than the viewport.
    for (int index = 0; index < 30; ++index)
        devices.push_back({ Uuid::random(), "ITPP130B-" + std::to_string(1000 + index), -40 - index });
    // Device 3 gets a 200-character name to force eliding.
    devices[3].name = "ITPP130B-" + std::string(200, 'W');
    show({ ConnectState::Found { devices } });
    EXPECT_EQ(nearbyRows().size(), 30);
    // The list grows the scrolled widget taller than the viewport but never wider, so the pane
    // scrolls only up and down.
    EXPECT_GT(pane->widget()->height(), pane->viewport()->height()) << "the pane scrolls";
    EXPECT_LE(pane->widget()->width(), pane->viewport()->width()) << "no sideways growth";
    const QLabel* longName = nearbyRows()[3]->nameLabel();
    // The long name is cut with an ellipsis and its label ends inside its row.
    EXPECT_TRUE(longName->text().endsWith("…"));
    EXPECT_LE(longName->geometry().right(), nearbyRows()[3]->width());
}

} // namespace
} // namespace dotwren::test
