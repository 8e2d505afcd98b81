/*
 * Tests the wizard model against real settings, the shared status centre, the autostart file and a
 * private notification bus. It covers how the model starts, its equality of states, step moves and
 * their timing log, and printer-model changes. It also covers the found list, the darkness
 * answers, finishing and the preview drawn in the background. The fixture adds change counters and
 * records what the profile signals carried. Its walkedThrough helper moves every state away from
 * its start, so a reset can be seen.
 */
#include "app/wizard/WizardModel.h"
#include "app/wizard/TestPreview.h"
#include "core/base/Background.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "tests/support/AssistantTest.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StderrCapture.h"

#include <filesystem>
#include <future>

namespace dotwren::test {
namespace {

// Fixed identifiers keep the device rows readable and their order stable; parse is dereferenced
// directly, as these literals are expected to parse.
const Uuid printerA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
const Uuid printerB = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
const Uuid printerC = *Uuid::parse("00000000-0000-0000-0000-00000000000C");

// Every device gets the same remaining fields, so two devices differ only by id, name and the last
// flag.
NearbyDevice device(const Uuid& id, const std::string& name, bool pairedClassic = false)
{
    return NearbyDevice { id, name, -50, true, pairedClassic };
}

// The autostart entry is looked for under XDG_CONFIG_HOME, which the test environment points at
// its own directory.
std::string autostartFile() { return std::string(getenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop"; }

class WizardModelTest : public AssistantTest {
protected:
    // Counts the model's change notices from now on.
    int& countChanges()
    {
        // The counter lives on the heap and is owned by m_counters, so the lambda's pointer stays
        // valid for the whole test. The returned reference lets a test reset it. Each call adds
        // another connection, and earlier counters keep counting.
        auto* changes = new int(0);
        m_counters.emplace_back(changes);
        QObject::connect(model.get(), &WizardModel::changed, model.get(), [changes] { ++*changes; });
        return *changes;
    }

    // Puts every state of the model away from its start, as a walk through the assistant leaves it.
    void walkedThrough()
    {
        model->showFound({ device(printerA, "ITPP130B-A") });
        model->setAdd({ AddState::Added {} });
        model->setTest({ TestState::Ask {} });
        model->setPreview(QImage(8, 8, QImage::Format_Grayscale8));
        // The shared status centre also carries an event and a last error, so a test can check
        // that a new printer model clears them.
        StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
            snapshot.event = "Connected just now";
            snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::noResponse };
        });
    }

    // Records what the signals to the windows carried.
    void recordHooks()
    {
        // resized collects the profile carried by profileSelected.
        QObject::connect(model.get(), &WizardModel::profileSelected, model.get(),
            [this](PrinterProfile profile) { resized.push_back(profile.rawValue()); });
        // profileStored carries nothing, so the stored profile is read at the moment the signal
        // fires. This shows whether the settings were written before it.
        QObject::connect(model.get(), &WizardModel::profileStored, model.get(),
            [this] { refreshedWith.push_back(Settings::profile().rawValue()); });
    }

    std::vector<std::string> resized;
    std::vector<std::string> refreshedWith;

private:
    std::vector<std::unique_ptr<int>> m_counters;
};

// The fixture's model is dropped first, so the one built afterwards reads the settings just
// stored. Both options start ticked, no printer is selected, and the preview is empty.
TEST_F(WizardModelTest, StartsFromTheStoredSettings)
{
    model.reset();
    Settings::setProfile(PrinterProfile::phomemo520);
    Settings::setLabel({ 57, 32 });
    model = std::make_unique<WizardModel>();
    EXPECT_EQ(model->step(), WizardStep::welcome);
    EXPECT_EQ(model->connect(), ConnectState {});
    EXPECT_EQ(model->profile(), PrinterProfile::phomemo520);
    EXPECT_FALSE(model->selected());
    EXPECT_EQ(model->label(), (LabelSize { 57, 32 }));
    EXPECT_EQ(model->add(), AddState {});
    EXPECT_EQ(model->test(), TestState {});
    EXPECT_TRUE(model->openAtLogin());
    EXPECT_TRUE(model->notifyFailures());
    EXPECT_TRUE(model->preview().isNull());
    EXPECT_FALSE(model->demo);
    EXPECT_FALSE(model->searchCancelled);
    EXPECT_FALSE(logAllStepTimes());
}

// Options mix three sources. Names come from the app options, density from the settings (12, not
// the started 3), and the printer profile from the model. Setting the profile on the model leaves
// the stored profile at munbyn.
TEST_F(WizardModelTest, OptionsAreTheStoredSettingsWithTheModelsPrinterAndTheNameFilter)
{
    Options started;
    started.names = { "LABELMAKER" };
    started.density = 3;
    setAppOptions(started);
    Settings::setDensity(12);
    Settings::setLabel({ 60, 40 });
    model->setProfile(PrinterProfile::phomemo241);

    const Options opts = model->opts();
    EXPECT_EQ(opts.profile, PrinterProfile::phomemo241);
    EXPECT_EQ(opts.names, std::vector<std::string> { "LABELMAKER" });
    EXPECT_EQ(opts.density, 12);
    EXPECT_EQ(opts.fallbackLabel, (LabelSize { 60, 40 }));
    EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
}

// Order counts: the same two devices listed the other way round are unequal. An empty Found list
// also differs from idle.
TEST_F(WizardModelTest, StatesAreEqualOnlyWithTheSameCaseAndPayload)
{
    const auto found
        = [](std::vector<NearbyDevice> devices) { return ConnectState { ConnectState::Found { devices } }; };
    struct Row {
        ConnectState a;
        ConnectState b;
        bool equal;
    };
    const Row rows[] = {
        { {}, {}, true },
        { {}, { ConnectState::Searching {} }, false },
        { found({ device(printerA, "A") }), found({ device(printerA, "A") }), true },
        { found({ device(printerA, "A") }), found({ device(printerA, "A", true) }), false },
        { found({ device(printerA, "A"), device(printerB, "B") }),
            found({ device(printerB, "B"), device(printerA, "A") }), false },
        { found({}), {}, false },
        { { ConnectState::Connecting { "A" } }, { ConnectState::Connected { "A" } }, false },
        { { ConnectState::Failed { "T", "M", Recovery::tryAgain } },
            { ConnectState::Failed { "T", "M", Recovery::tryAgain } }, true },
        { { ConnectState::Failed { "T", "M", Recovery::tryAgain } },
            { ConnectState::Failed { "T", "M", Recovery::openBluetoothSettings } }, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.a == row.b, row.equal)
            << testing::PrintToString(row.a) << " vs " << testing::PrintToString(row.b);
    EXPECT_NE((TestState { TestState::Printing { 0.25 } }), (TestState { TestState::Printing { 0.5 } }));
    EXPECT_NE((TestState { TestState::Adjusted { 9 } }), (TestState { TestState::Adjusted { 5 } }));
    EXPECT_NE((AddState { AddState::Failed { "a" } }), (AddState { AddState::Failed { "b" } }));
}

// The injected media clock makes the elapsed time exact. Each row adds 999 µs, so 150 ms becomes
// 150.999 and is not logged, while 151.999 logs as 151 ms. The time is therefore truncated to
// whole milliseconds and logged only above 150, unless logging of every step is on, when even 0 ms
// is written.
TEST_F(WizardModelTest, SlowStepsAreLogged)
{
    struct Row {
        WizardStep step;
        int elapsedMs;
        bool logAll;
        std::string line;
    };
    const Row rows[] = {
        { WizardStep::labels, 150, false, "" },
        { WizardStep::labels, 151, false, "] Setup assistant: labels took 151 ms to appear\n" },
        { WizardStep::done, 2000, false, "] Setup assistant: done took 2000 ms to appear\n" },
        { WizardStep::connect, 0, true, "] Setup assistant: connect took 0 ms to appear\n" },
    };
    std::chrono::nanoseconds now = std::chrono::seconds(7);
    model->setMediaClock([&now] { return now; });
    for (const Row& row : rows) {
        setLogAllStepTimes(row.logAll);
        StderrCapture log;
        model->go(row.step);
        // The time counts until the views have drawn the step, which is after go() returns.
        now += std::chrono::milliseconds(row.elapsedMs) + std::chrono::microseconds(999);
        settle();
        const std::string text = log.finish();
        EXPECT_EQ(occurrences(text, "Setup assistant:"), row.line.empty() ? 0 : 1) << text;
        if (!row.line.empty()) {
            EXPECT_EQ(occurrences(text, row.line), 1) << text;
        }
    }
}

// At either end next and back leave the step alone, log nothing even with every step logged, and
// send no change notice. The counter is reset because setStep itself notifies.
TEST_F(WizardModelTest, NextAndBackStopAtTheEnds)
{
    setLogAllStepTimes(true);
    model->setStep(WizardStep::done);
    int& changes = countChanges();
    StderrCapture log;
    model->next();
    EXPECT_EQ(model->step(), WizardStep::done);
    model->setStep(WizardStep::welcome);
    changes = 0;
    model->back();
    EXPECT_EQ(model->step(), WizardStep::welcome);
    settle();
    EXPECT_EQ(log.finish(), "");
    EXPECT_EQ(changes, 0);

    const std::pair<WizardStep, WizardStep> forward[] = {
        { WizardStep::welcome, WizardStep::connect },
        { WizardStep::test, WizardStep::done },
    };
    // Each pair checks that next moves one step forward and back returns to where it was.
    for (const auto& [from, to] : forward) {
        model->setStep(from);
        model->next();
        EXPECT_EQ(model->step(), to);
        model->back();
        EXPECT_EQ(model->step(), from);
    }
}

// The size may have changed since the model was made (the status menu, the print window): the labels
// step shows what is stored, and Continue keeps it.
TEST_F(WizardModelTest, TheLabelsStepShowsTheStoredSizeHoweverItIsEntered)
{
    struct Row {
        const char* name;
        WizardStep from;
        void (WizardModel::*enter)();
    };
    // The model is built while 100 × 150 is stored, then the settings change to 50 × 30 before the
    // step is entered. Entering by either direction must read the newer size, and saveLabel stores
    // what the model shows.
    const Row rows[] = {
        { "Continue from the connect step", WizardStep::connect, &WizardModel::next },
        { "Back from the add step", WizardStep::add, &WizardModel::back },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Settings::setLabel({ 100, 150 });
        model = std::make_unique<WizardModel>();
        Settings::setLabel({ 50, 30 });
        model->setStep(row.from);
        (model.get()->*row.enter)();
        ASSERT_EQ(model->step(), WizardStep::labels);
        EXPECT_EQ(model->label(), (LabelSize { 50, 30 }));
        model->saveLabel();
        EXPECT_EQ(Settings::label(), (LabelSize { 50, 30 }));
    }
}

// Only an idle model with both a stored name and a stored id turns into Connected with that name.
// A missing id or name keeps it idle, and a failed or found state is left as it was.
TEST_F(WizardModelTest, EnteringConnectShowsARememberedPrinterOnlyFromIdle)
{
    struct Row {
        ConnectState before;
        std::optional<std::string> name;
        bool id;
        ConnectState after;
    };
    const ConnectState failed { ConnectState::Failed { "T", "M", Recovery::tryAgain } };
    const ConnectState found { ConnectState::Found { { device(printerA, "ITPP130B-A") } } };
    const Row rows[] = {
        { {}, "ITPP130B-9", true, { ConnectState::Connected { "ITPP130B-9" } } },
        { {}, "ITPP130B-9", false, {} },
        { {}, std::nullopt, true, {} },
        { failed, "ITPP130B-9", true, failed },
        { found, "ITPP130B-9", true, found },
    };
    for (const Row& row : rows) {
        model->setStep(WizardStep::welcome);
        model->setConnect(row.before);
        Settings::setPrinterName(row.name);
        Settings::setPrinterID(row.id ? std::optional(printerB) : std::nullopt);
        model->go(WizardStep::connect);
        EXPECT_EQ(model->connect(), row.after) << testing::PrintToString(row.before);
    }
}

// canChangeProfile is true only in the idle row, whose choice equals the current model, so no row
// can change anything. Each row checks that no change notice is sent, settings and the status
// centre stay as walkedThrough left them, and no profile signal fires.
TEST_F(WizardModelTest, TheModelCannotChangeWhileSearchingConnectingOrPrinting)
{
    struct Row {
        std::string what;
        ConnectState connect;
        PrinterProfile choice;
        Activity activity;
    };
    const Row rows[] = {
        { "same model", {}, PrinterProfile::munbyn, Activity::idle() },
        { "searching", { ConnectState::Searching {} }, PrinterProfile::phomemo241, Activity::idle() },
        { "connecting", { ConnectState::Connecting { "ITPP130B-A" } }, PrinterProfile::phomemo241, Activity::idle() },
        { "printing", {}, PrinterProfile::phomemo241, Activity::printing(1, 2, 0.5) },
        { "checking", {}, PrinterProfile::phomemo520, Activity::checking() },
    };
    recordHooks();
    for (const Row& row : rows) {
        walkedThrough();
        model->setConnect(row.connect);
        StatusCenter::shared().update([&row](StatusCenter::Snapshot& snapshot) { snapshot.activity = row.activity; });
        const bool searchingOrConnecting = row.what == "searching" || row.what == "connecting";
        EXPECT_EQ(model->canChangeProfile(), row.what == "same model") << row.what;
        int& changes = countChanges();

        model->selectProfile(row.choice);

        EXPECT_EQ(changes, 0) << row.what;
        EXPECT_EQ(model->profile(), PrinterProfile::munbyn);
        EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
        EXPECT_EQ(StatusCenter::shared().snapshot().event, "Connected just now");
        EXPECT_TRUE(StatusCenter::shared().snapshot().lastError);
        EXPECT_FALSE(searchingOrConnecting && model->canChangeProfile());
    }
    EXPECT_TRUE(resized.empty());
    EXPECT_TRUE(refreshedWith.empty());
}

// The choice is always different from the stored profile, so selecting it is a real change. Every
// assistant state and the status centre's event and last error are cleared. In the demonstration
// nothing is stored and profileStored never fires; otherwise it fires after the new profile is in
// the settings.
TEST_F(WizardModelTest, ANewPrinterModelStartsTheAssistantAfresh)
{
    for (const bool demo : { false, true }) {
        model = std::make_unique<WizardModel>();
        model->demo = demo;
        recordHooks();
        walkedThrough();
        const PrinterProfile stored = Settings::profile();
        const PrinterProfile choice
            = stored == PrinterProfile::munbyn ? PrinterProfile::phomemo241 : PrinterProfile::munbyn;

        model->selectProfile(choice);

        EXPECT_EQ(model->profile(), choice);
        EXPECT_EQ(model->connect(), ConnectState {});
        EXPECT_FALSE(model->selected());
        EXPECT_EQ(model->add(), AddState {});
        EXPECT_EQ(model->test(), TestState {});
        EXPECT_TRUE(model->preview().isNull());
        const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
        EXPECT_FALSE(snapshot.event);
        EXPECT_FALSE(snapshot.lastError);
        EXPECT_EQ(resized, std::vector { choice.rawValue() }) << "demo " << demo;
        if (demo) {
            EXPECT_EQ(Settings::profile(), stored) << "the demonstration stores nothing";
            EXPECT_TRUE(refreshedWith.empty());
        } else {
            EXPECT_EQ(Settings::profile(), choice);
            EXPECT_EQ(refreshedWith, std::vector { choice.rawValue() }) << "refreshed after the model was stored";
        }
        resized.clear();
        refreshedWith.clear();
    }
}

// A selection still in the new list is kept wherever it sits. A missing or absent selection falls
// to the first device, and an empty list clears it.
TEST_F(WizardModelTest, FoundPrintersKeepAStillListedSelection)
{
    struct Row {
        std::optional<Uuid> selected;
        std::vector<NearbyDevice> list;
        std::optional<Uuid> after;
    };
    const auto a = device(printerA, "A");
    const auto b = device(printerB, "B");
    const auto c = device(printerC, "C");
    const Row rows[] = {
        { std::nullopt, { a, b }, printerA },
        { printerB, { a, b }, printerB },
        { printerC, { a, b }, printerA },
        { printerB, { c, b, a }, printerB },
        { printerA, {}, std::nullopt },
    };
    for (const Row& row : rows) {
        model->setConnect({});
        model->setSelected(row.selected);
        model->showFound(row.list);
        EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Found { row.list } }));
        EXPECT_EQ(model->selected(), row.after);
    }

    model->showFound({ a, b });
    model->setSelected(printerB);
    int& changes = countChanges();
    // Showing an equal list again must not notify, so the views do not redraw for an unchanged
    // search result.
    model->showFound({ a, b });
    EXPECT_EQ(changes, 0) << "an equal list publishes nothing";
    EXPECT_EQ(model->selected(), printerB);
}

// useSelected acts only in a Found state with a selection; idle, searching, an empty Found list
// and connected all stay as they were.
TEST_F(WizardModelTest, UsingTheSelectionNeedsAFoundPrinter)
{
    const ConnectState states[] = {
        {},
        { ConnectState::Searching {} },
        { ConnectState::Found {} },
        { ConnectState::Connected { "ITPP130B-A" } },
    };
    for (const ConnectState& state : states) {
        model->setConnect(state);
        model->useSelected();
        EXPECT_EQ(model->connect(), state);
    }
}

// Too light adds two and too dark subtracts two, clamped to 1 through 15. So 14 goes to 15, 7 to 9
// or 5, and 2 to 1. The preview is cleared first, so waiting for it proves each answer draws it
// again.
TEST_F(WizardModelTest, DarknessAnswersStayWithinOneToFifteen)
{
    struct Row {
        int stored;
        bool tooLight;
        int after;
    };
    const Row rows[] = {
        { 14, true, 15 },
        { 15, true, 15 },
        { 7, true, 9 },
        { 7, false, 5 },
        { 3, false, 1 },
        { 2, false, 1 },
        { 1, false, 1 },
    };
    for (const Row& row : rows) {
        Settings::setDensity(row.stored);
        model->setTest({ TestState::Ask {} });
        model->setPreview({});
        if (row.tooLight)
            model->answerTooLight();
        else
            model->answerTooDark();
        EXPECT_EQ(Settings::density(), row.after) << row.stored;
        EXPECT_EQ(model->test(), (TestState { TestState::Adjusted { row.after } }));
        EXPECT_TRUE(processUntil([&] { return !model->preview().isNull(); })) << "the preview is drawn again";
    }
}

// Nothing came out moves the test to its Nothing state, and looks good moves the wizard to the
// done step.
TEST_F(WizardModelTest, TheOtherAnswers)
{
    model->setStep(WizardStep::test);
    model->setTest({ TestState::Ask {} });
    model->answerNothingCameOut();
    EXPECT_EQ(model->test(), (TestState { TestState::Nothing {} }));
    model->answerLooksGood();
    EXPECT_EQ(model->step(), WizardStep::done);
}

// Outside the demonstration, finishing writes or removes the autostart entry to match the option
// and marks setup finished. The demonstration does neither. onFinish runs exactly once in every
// row.
TEST_F(WizardModelTest, FinishingAppliesTheChoicesOutsideTheDemonstration)
{
    struct Row {
        bool demo;
        bool openAtLogin;
        bool autostart;
        bool finished;
    };
    const Row rows[] = {
        { false, true, true, true },
        { false, false, false, true },
        { true, true, false, false },
    };
    int finishes = 0;
    model->onFinish = [&finishes] { ++finishes; };
    for (const Row& row : rows) {
        std::filesystem::remove(autostartFile());
        Settings::setSetupFinished(false);
        model->demo = row.demo;
        model->setOpenAtLogin(row.openAtLogin);
        finishes = 0;

        model->finish();

        EXPECT_EQ(std::filesystem::exists(autostartFile()), row.autostart) << "demo " << row.demo;
        EXPECT_EQ(Settings::setupFinished(), row.finished);
        EXPECT_EQ(finishes, 1);
    }

    // Turning the choice off removes an existing entry.
    model->demo = false;
    // The first finish writes the entry, so the second has one to remove.
    model->setOpenAtLogin(true);
    model->finish();
    model->setOpenAtLogin(false);
    model->finish();
    EXPECT_FALSE(std::filesystem::exists(autostartFile()));
}

TEST_F(WizardModelTest, NotificationsAreAskedForOnlyWhenWanted)
{
    // The notification service runs on a private bus, so the capability queries it counts come
    // only from this test.
    PrivateBus bus;
    FakeNotificationService server { bus.address() };
    Notifications::install(std::make_shared<FreedesktopNotifications>());
    StderrCapture log;
    model->demo = true;
    model->finish();
    model->demo = false;
    model->setNotifyFailures(false);
    model->finish();
    model->setNotifyFailures(true);
    model->finish();
    // Requests are answered in order: once a request of the test's own is answered, so are the model's.
    std::promise<void> answered;
    // The service answers in order, so the test's own request, the second query, finishes only
    // after the model's one request has been answered.
    Notifications::current()->requestAuthorization(
        [&answered](bool, std::optional<std::string>) { answered.set_value(); });
    ASSERT_EQ(answered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Of the three finishes, only the one outside the demonstration with failure notices wanted
    // asks the service.
    EXPECT_EQ(server.capabilityQueries(), 2) << "the model asked once";
    EXPECT_EQ(occurrences(log.text(), "] Notifications allowed\n"), 1) << log.text();
    // Removing the installed notifications keeps them out of later tests.
    Notifications::install(nullptr);
}

// The preview is drawn at eight pixels per millimetre of the fallback label: 100 × 150 gives 800 ×
// 1200, and 57 × 32 gives 456 × 256.
TEST_F(WizardModelTest, PreviewIsTheTestLabelAtTheStoredSize)
{
    struct Row {
        LabelSize label;
        int width;
        int height;
    };
    const Row rows[] = {
        { { 100, 150 }, 800, 1200 },
        { { 57, 32 }, 456, 256 },
    };
    for (const Row& row : rows) {
        Options opts;
        opts.fallbackLabel = row.label;
        const QImage preview = renderTestPreview(opts);
        EXPECT_EQ(preview.size(), QSize(row.width, row.height));
    }
    // A size nothing can be drawn at shows no preview, and the log says why.
    Options none;
    // A zero size yields a null image and exactly one log line explaining it.
    none.fallbackLabel = { 0, 0 };
    StderrCapture log;
    EXPECT_TRUE(renderTestPreview(none).isNull());
    const std::string written = log.finish();
    EXPECT_EQ(occurrences(written, "] Test label preview: "), 1) << written;
}

TEST_F(WizardModelTest, ThePreviewIsDrawnOnceUnlessForced)
{
    // Entering the labels step starts drawing the preview in the background; its cache key
    // identifies that image.
    model->go(WizardStep::labels);
    ASSERT_TRUE(processUntil([&] { return !model->preview().isNull(); }));
    const qint64 first = model->preview().cacheKey();
    model->go(WizardStep::add);
    // Entering another step or asking without force keeps the existing image. The event loop is
    // settled on both sides of waiting for background work, so a late result would have landed
    // before the key is compared.
    model->preparePreview(false);
    settle();
    waitForBackgroundWork();
    settle();
    EXPECT_EQ(model->preview().cacheKey(), first);

    // Forcing draws a new image even though one exists.
    model->preparePreview(true);
    ASSERT_TRUE(processUntil([&] { return model->preview().cacheKey() != first; }));
}

} // namespace
} // namespace dotwren::test
