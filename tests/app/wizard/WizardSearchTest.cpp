/*
 * Tests the wizard's connect step: the Bluetooth search, choosing a printer and connecting to it,
 * all on a simulated radio, with announcements recorded through `spoken()`. A parameterised table
 * builds a world of nearby devices or a radio state for each case. It checks the final
 * ConnectState, the preselected device and the pair of announcements. The fixture tests cover
 * stopping, early ending, duplicate updates, and how Bluetooth power changes restart a search or
 * clear StatusCenter's last error. They also cover saving the reached printer's id and name in
 * Settings, fallback and failure, odd names and demo mode. A final test runs with no bluetoothd on
 * the bus.
 */
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/AssistantTest.h"
#include "tests/support/BluezWorld.h"
#include "tests/support/WizardStaging.h"

#include <functional>

namespace dotwren::test {
namespace {

// The first announcement of every search; each search case expects it before its result.
const std::string searching = "Searching for your printer. Make sure it’s on.";

// What the search ends with, for the printers around.
struct SearchCase {
    std::string name;
    PrinterProfile profile;
    // Sets up the world and returns the matching devices the search must list, in order.
    std::function<std::vector<NearbyDevice>(SimPrintersTest&, SimBleRadio&)> world;
    // When it fails: the error; else the list is found.
    std::optional<UserError> error;
    std::string announcement;
};

class WizardSearchTable : public AssistantTest, public testing::WithParamInterface<SearchCase> {
public:
    // Lets the table reach the fixture's Phomemo pairing.
    using SimPrintersTest::pairPhomemo;
};

// With `printer` false the device gets no simulated printer behind it; the tests use this for
// unrelated devices that the search must not list.
SimBleDevice advertising(const std::string& name, int rssi, bool printer = true)
{
    return SimBleDevice::munbyn(name, printer ? std::make_shared<SimulatedMunbyn>() : nullptr, rssi);
}

NearbyDevice listed(const Uuid& id, const std::string& name, int rssi) { return { id, name, rssi, true, false }; }

// A world in which the radio has no devices at all.
std::vector<NearbyDevice> nothing(SimPrintersTest&, SimBleRadio&) { return {}; }

// Made when the tests are listed, after the error catalogue exists.
std::vector<SearchCase> searchCases()
{
    // The cases are built inside a function rather than as a static table, because UserError
    // values are read when the tests are listed.
    return {
        { "NoPrinter", PrinterProfile::munbyn, nothing, UserError::printerNotFound,
            UserError::printerNotFound.errorDescription() },
        { "OnePrinter", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                const Uuid id = radio.addDevice(advertising("ITPP130B-5C2E", -55));
                return std::vector { listed(id, "ITPP130B-5C2E", -55) };
            },
            std::nullopt, "Found ITPP130B-5C2E. Press Use This Printer." },
        { "ThreePrintersStrongestFirst", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                const Uuid far = radio.addDevice(advertising("ITPP130B-0003", -80));
                const Uuid near = radio.addDevice(advertising("ITPP130B-0001", -40));
                const Uuid middle = radio.addDevice(advertising("ITPP130B-0002", -60));
                radio.addDevice(advertising("Kitchen speaker", -30, false));
                return std::vector { listed(near, "ITPP130B-0001", -40), listed(middle, "ITPP130B-0002", -60),
                    listed(far, "ITPP130B-0003", -80) };
            },
            std::nullopt, "Found 3 printers. Choose one from the list." },
        { "OnlyOtherDevices", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                radio.addDevice(advertising("Kitchen speaker", -30, false));
                radio.addDevice(advertising("Watch", -60, false));
                return std::vector<NearbyDevice> {};
            },
            UserError::printerNotFound, UserError::printerNotFound.errorDescription() },
        { "BluetoothOff", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                radio.setState(BleCentralState::poweredOff);
                return std::vector<NearbyDevice> {};
            },
            UserError::bluetoothOff, UserError::bluetoothOff.errorDescription() },
        { "AccessDenied", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                radio.setState(BleCentralState::unauthorized);
                return std::vector<NearbyDevice> {};
            },
            UserError::bluetoothDenied, UserError::bluetoothDenied.errorDescription() },
        { "MunbynPairedInSettings", PrinterProfile::munbyn,
            [](SimPrintersTest&, SimBleRadio& radio) {
                // Only the paired name that looks like a printer appears in the error; "Headset"
                // is ignored.
                radio.setPairedDeviceNames({ "Headset", "ITPP130B-77" });
                return std::vector<NearbyDevice> {};
            },
            UserError::pairedInSettings("ITPP130B-77"), UserError::pairedInSettings("ITPP130B-77").errorDescription() },
        { "ClassicNothingPaired", PrinterProfile::phomemo241, nothing, UserError::phomemoNeedsPairing,
            UserError::phomemoNeedsPairing.errorDescription() },
        { "ClassicPaired", PrinterProfile::phomemo241,
            [](SimPrintersTest& test, SimBleRadio&) {
                // The cast holds because this lambda only runs with a WizardSearchTable fixture,
                // and the using-declaration makes pairPhomemo reachable.
                static_cast<WizardSearchTable&>(test).pairPhomemo("PM-241-BT", "00:1A:7D:DA:71:01");
                // The listed id is derived from the paired device's Bluetooth address, and the
                // listed signal strength is 0.
                const Uuid id = *PrinterProfile::classicID("00:1A:7D:DA:71:01");
                return std::vector { NearbyDevice { id, "PM-241-BT", 0, true, true } };
            },
            std::nullopt, "Found PM-241-BT. Press Use This Printer." },
    };
}

TEST_P(WizardSearchTable, EndsAsThePrintersAroundSay)
{
    const SearchCase& row = GetParam();
    model->setProfile(row.profile);
    // The world is set up before the search starts, so the scan sees it from the beginning.
    const std::vector<NearbyDevice> expected = row.world(*this, *radio);

    model->startSearch();
    EXPECT_EQ(model->connect(), ConnectState { ConnectState::Searching {} });
    // Two announcements mark the end: the searching line, then the result.
    ASSERT_TRUE(processUntil([&] { return spoken().size() == 2; }));

    EXPECT_EQ(spoken(), (std::vector { searching, row.announcement }));
    if (row.error) {
        EXPECT_EQ(model->connect(), failedWith(*row.error));
        EXPECT_FALSE(model->selected());
    } else {
        EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Found { expected } }));
        // On success, the first listed device, which is the strongest, is preselected.
        EXPECT_EQ(model->selected(), expected.front().id);
    }
}

INSTANTIATE_TEST_SUITE_P(Searches, WizardSearchTable, testing::ValuesIn(searchCases()),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

class WizardSearchTest : public AssistantTest {
protected:
    bool searchEnded()
    {
        // A search counts as ended only when the state has left Searching and the job queue has
        // drained.
        return processUntil([&] { return !connectIs<ConnectState::Searching>() && jobQueueIdle(); });
    }

    static bool jobQueueIdle()
    {
        // Syncing an empty job waits until every job queued before it has run; settle then
        // delivers the resulting events. The function always returns true, so it can be used
        // inside a polling predicate.
        jobQueue().sync([] {});
        settle();
        return true;
    }
};

TEST_F(WizardSearchTest, StopBeforeOrAfterPrintersShowedEndsIdleAndSilent)
{
    for (const bool afterFound : { true, false }) {
        // Resets the connect state so the second pass starts from idle.
        model->setConnect({});
        if (afterFound)
            radio->addDevice(munbyn());
        model->startSearch();
        if (afterFound) {
            ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Found>(); }));
        }
        model->stopSearch();
        jobQueue().sync([] {});
        settle();
        EXPECT_EQ(model->connect(), ConnectState {}) << "after found " << afterFound;
        // Stopping adds no announcement of its own: the last one is still the searching line.
        EXPECT_EQ(spoken().back(), searching);
    }
}

TEST_F(WizardSearchTest, TheSearchEndsSoonAfterTheFirstPrinterShows)
{
    // At the program's own pace the full search would take 25 seconds, longer than this test waits.
    setTimeScale(1);
    radio->addDevice(munbyn());
    model->startSearch();
    EXPECT_TRUE(processUntil([&] { return spoken().size() == 2; }, std::chrono::seconds(15)));
    EXPECT_TRUE(connectIs<ConnectState::Found>());
}

TEST_F(WizardSearchTest, ABusyRoomListsOnlyPrintersAndRepeatsNothing)
{
    std::vector<Uuid> printers;
    // Of 40 devices, only i = 3, 13, 23 and 33 are printers, with strengths -43, -53, -63 and -73.
    // Adding them in that order is already strongest first, so the expected list matches the
    // `printers` vector.
    for (int i = 0; i < 40; ++i) {
        const bool printer = i % 10 == 3;
        const std::string name = printer ? "ITPP130B-" + std::to_string(i) : "Device " + std::to_string(i);
        const Uuid id = radio->addDevice(advertising(name, -40 - i, printer));
        if (printer)
            printers.push_back(id);
    }
    int connectChanges = 0;
    QObject::connect(model.get(), &WizardModel::connectChanged, model.get(), [&] { ++connectChanges; });

    model->startSearch();
    ASSERT_TRUE(processUntil([&] { return spoken().size() == 2; }));

    const auto* found = std::get_if<ConnectState::Found>(&model->connect().value);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->devices.size(), 4u);
    for (size_t i = 0; i < printers.size(); ++i)
        EXPECT_EQ(found->devices[i].id, printers[i]);
    EXPECT_EQ(spoken().back(), "Found 4 printers. Choose one from the list.");
    // Searching, then the list once: the later updates and the final result are equal to it.
    EXPECT_EQ(connectChanges, 2);
}

TEST_F(WizardSearchTest, BluetoothOnAgainSearchesAgainOnTheConnectStepOnly)
{
    struct Row {
        WizardStep step;
        ConnectState state;
        BleCentralState central;
        bool searches;
    };
    // Only one row restarts the search: the connect step, a bluetoothOff failure and Bluetooth
    // powered on.
    const Row rows[] = {
        { WizardStep::connect, failedWith(UserError::bluetoothOff), BleCentralState::poweredOn, true },
        // Bluetooth coming on does not lift the system's refusal.
        { WizardStep::connect, failedWith(UserError::bluetoothDenied), BleCentralState::poweredOn, false },
        { WizardStep::connect, failedWith(UserError::bluetoothOff), BleCentralState::poweredOff, false },
        { WizardStep::connect, failedWith(UserError::printerNotFound), BleCentralState::poweredOn, false },
        { WizardStep::labels, failedWith(UserError::bluetoothOff), BleCentralState::poweredOn, false },
        { WizardStep::connect, {}, BleCentralState::poweredOn, false },
    };
    for (const Row& row : rows) {
        model->setStep(row.step);
        model->setConnect(row.state);
        // The announcements are counted before the change, so the comparison covers only what this
        // row says.
        const size_t before = spoken().size();
        model->bluetoothChanged(row.central);
        if (!row.searches) {
            EXPECT_EQ(model->connect(), row.state) << testing::PrintToString(row.state);
            EXPECT_EQ(spoken().size(), before);
            continue;
        }
        EXPECT_TRUE(connectIs<ConnectState::Searching>());
        ASSERT_TRUE(searchEnded());
        const std::vector<std::string> said = spoken();
        // A restarted search adds three announcements: "Bluetooth is ready.", the searching line,
        // and the search's result.
        ASSERT_EQ(said.size(), before + 3);
        EXPECT_EQ(said[before], "Bluetooth is ready.");
        EXPECT_EQ(said[before + 1], searching);
    }
}

TEST_F(WizardSearchTest, BluetoothPoweredOnClearsALastErrorOfBluetoothBeingOff)
{
    struct Row {
        UserError error;
        BleCentralState central;
        bool cleared;
    };
    // The last error is cleared only when it is bluetoothOff and the new state is poweredOn;
    // resetting or still off keeps it, and other errors stay.
    const Row rows[] = {
        { UserError::bluetoothOff, BleCentralState::poweredOn, true },
        { UserError::bluetoothOff, BleCentralState::poweredOff, false },
        { UserError::bluetoothOff, BleCentralState::resetting, false },
        { UserError::bluetoothDenied, BleCentralState::poweredOn, false },
        { UserError::printerNotFound, BleCentralState::poweredOn, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.title + " " + std::to_string(int(row.central)));
        // On any step: the print window shows the error whatever the assistant does.
        model->setStep(WizardStep::welcome);
        StatusCenter::shared().update([&](StatusCenter::Snapshot& snapshot) {
            snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), row.error };
        });
        model->bluetoothChanged(row.central);
        const std::optional<StatusCenter::LastError> left = StatusCenter::shared().snapshot().lastError;
        // `left` is empty exactly when the error was cleared.
        EXPECT_EQ(!left, row.cleared);
        if (left) {
            EXPECT_EQ(left->error.title, row.error.title);
        }
    }
}

TEST_F(WizardSearchTest, PoweringBluetoothOnAfterTheFailureSearchesAgain)
{
    radio->setState(BleCentralState::poweredOff);
    model->go(WizardStep::connect);
    model->startSearch();
    ASSERT_TRUE(searchEnded());
    ASSERT_EQ(model->connect(), failedWith(UserError::bluetoothOff));
    // As a print made meanwhile leaves it.
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::bluetoothOff };
    });

    // The device is added before Bluetooth powers on, so the search that restarts finds it.
    radio->addDevice(munbyn());
    radio->setState(BleCentralState::poweredOn);
    // The five announcements are the first search, its failure, the ready notice, the second
    // search and its result.
    ASSERT_TRUE(processUntil([&] { return spoken().size() == 5; }));
    EXPECT_FALSE(StatusCenter::shared().snapshot().lastError);
    EXPECT_EQ(spoken(),
        (std::vector<std::string> { searching, UserError::bluetoothOff.errorDescription(), "Bluetooth is ready.",
            searching, "Found ITPP130B-5C2E. Press Use This Printer." }));
}

TEST_F(WizardSearchTest, UsingTheChosenPrinterRemembersItUnderItsListedName)
{
    // The system knows the devices its search has seen, so the chosen one is reached by its id.
    SimBleDevice stronger = munbyn("ITPP130B-1111", -40);
    SimBleDevice weaker = munbyn("ITPP130B-2222", -60);
    // Both devices are marked as known to the system; the weaker one is then selected by hand.
    stronger.known = weaker.known = true;
    const Uuid first = radio->addDevice(stronger);
    const Uuid second = radio->addDevice(weaker);
    model->startSearch();
    ASSERT_TRUE(searchEnded());
    model->setSelected(second);
    // The demonstration too connects to a real printer.
    model->demo = true;

    model->useSelected();
    // Connecting shows the chosen listed name straight away, before any reply.
    EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Connecting { "ITPP130B-2222" } }));
    ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Connected>(); }));

    EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Connected { "ITPP130B-2222" } }));
    EXPECT_EQ(Settings::printerID(), second);
    EXPECT_EQ(Settings::printerName(), "ITPP130B-2222");
    EXPECT_EQ(spoken().back(), "Connected to ITPP130B-2222.");
    // The stronger device, which was not chosen, is never even tried.
    EXPECT_EQ(radio->connectAttempts(first), 0);
    EXPECT_FALSE(radio->isConnected(second)) << "the one-shot connection is closed again";
}

// The chosen printer is out of reach, another matching one answers instead: the id and the name that are
// remembered, shown and announced are both the reached printer's.
TEST_F(WizardSearchTest, AFallBackToAnotherPrinterRemembersThePrinterReached)
{
    // Only `reached` exists on the radio. `chosen` is a random id that the radio does not know, so
    // a connection can only succeed through another matching printer.
    const Uuid reached = radio->addDevice(munbyn("ITPP130B_4F2A", -52));
    const Uuid chosen = Uuid::random();
    model->setConnect(
        { ConnectState::Found { { listed(reached, "ITPP130B_4F2A", -52), listed(chosen, "ITPP130B_09C1", -78) } } });
    model->setSelected(chosen);

    model->useSelected();
    EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Connecting { "ITPP130B_09C1" } }));
    // The longer limit leaves room for the attempt on the chosen id to fail before the fallback
    // connects.
    ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Connected>(); }, std::chrono::seconds(30)));

    EXPECT_EQ(Settings::printerID(), reached);
    EXPECT_EQ(Settings::printerName(), "ITPP130B_4F2A");
    EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Connected { "ITPP130B_4F2A" } }));
    EXPECT_EQ(spoken().back(), "Connected to ITPP130B_4F2A.");
}

TEST_F(WizardSearchTest, AFailedConnectionKeepsTheRememberedPrinter)
{
    SimBleDevice silent = munbyn();
    silent.connects = { SimConnect::silent() };
    radio->addDevice(silent);
    // A previously remembered printer that the failed connection must not overwrite.
    Settings::setPrinterID(*Uuid::parse("00000000-0000-0000-0000-000000000099"));
    Settings::setPrinterName("Old printer");
    model->startSearch();
    ASSERT_TRUE(searchEnded());

    model->useSelected();
    ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Failed>(); }));
    const auto* failed = std::get_if<ConnectState::Failed>(&model->connect().value);
    // The failure announcement is the title and the message joined by ". ".
    EXPECT_EQ(spoken().back(), failed->title + ". " + failed->message);
    EXPECT_EQ(Settings::printerName(), "Old printer");
}

TEST_F(WizardSearchTest, UseThisPrinterDuringTheSearchWaitsForIt)
{
    radio->addDevice(munbyn());
    model->startSearch();
    ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Found>(); }));
    std::vector<std::string> states;
    // Records the first nine characters of each printed state, which is enough to tell apart
    // connecting, found and connected.
    QObject::connect(model.get(), &WizardModel::connectChanged, model.get(),
        [&] { states.push_back(testing::PrintToString(model->connect()).substr(0, 9)); });

    model->useSelected();
    ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Connected>(); }));

    // The search's final Found update arrives between Connecting and Connected without undoing the
    // connection.
    EXPECT_EQ(states, (std::vector<std::string> { "connectin", "found([IT", "connected" }));
    const std::vector<std::string> said = spoken();
    // The three announcements are the search line, the found result and the connection.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[1], "Found ITPP130B-5C2E. Press Use This Printer.");
    EXPECT_EQ(said[2], "Connected to ITPP130B-5C2E.");
}

TEST_F(WizardSearchTest, UnusualNamesPassThroughUnchanged)
{
    // What the list showed, and the name the printer answers with, which is the one kept.
    const std::pair<std::string, std::string> names[] = {
        { "", "ITPP130B" },
        { "ITPP130B-" + std::string(239, 'x'), "ITPP130B-" + std::string(239, 'x') },
        { "ITPP130B-\u05d3\u05e4\u05e1\u05ea", "ITPP130B-\u05d3\u05e4\u05e1\u05ea" },
        { "ITPP130B-\U0001F5A8\U0001F60A", "ITPP130B-\U0001F5A8\U0001F60A" },
    };
    for (const auto& [listedName, name] : names) {
        SimBleDevice printer = munbyn(name);
        printer.known = true;
        const Uuid id = radio->addDevice(printer);
        // The found list is set directly, skipping the search, so each row connects to its own
        // device.
        model->setConnect({ ConnectState::Found { { NearbyDevice { id, listedName, -50, true, false } } } });
        model->useSelected();
        ASSERT_TRUE(processUntil([&] { return connectIs<ConnectState::Connected>(); }));
        EXPECT_EQ(model->connect(), (ConnectState { ConnectState::Connected { name } }));
        EXPECT_EQ(spoken().back(), "Connected to " + name + ".");
        EXPECT_EQ(Settings::printerName(), name);
        EXPECT_EQ(Settings::printerID(), id);
    }
}

TEST_F(WizardSearchTest, TheStateCallbackStaysOnTheSharedConnection)
{
    model->startSearch();
    ASSERT_TRUE(searchEnded());
    // After a search, the shared connection for the model's options must still have its
    // state-change callback.
    EXPECT_TRUE(sharedPrinter(model->opts())->onStateChange());
}

TEST_F(WizardSearchTest, DemonstrationSearchesNothing)
{
    radio->addDevice(munbyn());
    model->demo = true;
    model->startSearch();
    // Draining the job queue makes sure any search work that was queued would already have run
    // before the checks.
    jobQueue().sync([] {});
    EXPECT_EQ(model->connect(), ConnectState {});
    EXPECT_EQ(radio->scanStarts(), 0);
    EXPECT_TRUE(spoken().empty());
}

// No bluetoothd on the bus ends the search at once, saying that the Bluetooth service must be started.
TEST(WizardSearchWithoutBluezTest, ASilentBluetoothServiceEndsTheSearch)
{
    // The recording announcer is installed process-wide and removed at the end. The inner scope
    // destroys the model before the announcer is removed.
    setAppMode(true);
    auto speech = std::make_shared<RecordingAnnouncer>(true);
    Announcer::install(speech);
    BluezWorld world(std::nullopt);
    {
        WizardModel model;
        model.startSearch();
        ASSERT_TRUE(
            processUntil([&] { return !std::holds_alternative<ConnectState::Searching>(model.connect().value); },
                std::chrono::seconds(60)));
        EXPECT_EQ(model.connect(), failedWith(UserError::bluetoothNotRunning));
        // The job queue is drained while the model still exists, so queued work does not outlive
        // it.
        jobQueue().sync([] {});
    }
    Announcer::install(nullptr);
}

} // namespace
} // namespace dotwren::test
