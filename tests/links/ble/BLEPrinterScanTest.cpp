/*
 * Checks how the BLE printer transport finds nearby devices and reports Bluetooth state, using a
 * simulated radio from the shared fixture. Each scan test loads the radio with devices built by
 * named, then calls scan with a duration and, where needed, an update callback, a stop test run on
 * each update and a cancel test. The returned list puts devices whose name contains a filter name,
 * compared upper-cased, first, then sorts by stronger signal. Other tests cover the errors thrown
 * when the central is not powered on, state callbacks on the Qt main thread, authorization queries
 * and paired-device lookup.
 */
#include "links/ble/BLEPrinter.h"
#include "tests/support/SimBleTest.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace dotwren::test {
namespace {

using BLEPrinterScanTest = SimBleTest;

// Keeps only the names, in list order, so the whole ordering can be compared in one check.
std::vector<std::string> namesOf(const std::vector<NearbyDevice>& list)
{
    std::vector<std::string> names;
    for (const auto& device : list)
        names.push_back(device.name);
    return names;
}

// Builds a simulated device from the advertised local name, the peripheral's own name and the
// signal strength; either name may be absent, and every other field keeps its default.
SimBleDevice named(std::optional<std::string> localName, std::optional<std::string> name, int rssi)
{
    SimBleDevice device;
    device.localName = std::move(localName);
    device.name = std::move(name);
    device.rssi = rssi;
    return device;
}

TEST_F(BLEPrinterScanTest, ListsMatchingDevicesFirstThenByStrongerSignal)
{
    radio->addDevice(named("Phone", "Phone", -40));
    radio->addDevice(named("Speaker", "Speaker", -50));
    radio->addDevice(named("ITPP130B-AAAA", "ITPP130B-AAAA", -50));
    radio->addDevice(named("itpp130b-bbbb", std::nullopt, -70));
    radio->addDevice(named("MY ITPP130B", "MY ITPP130B", -45));
    BLEPrinter printer({ "ITPP130B" });

    const auto list = printer.scan(1);

    // The matching devices have -45, -50 and -70, so they come in that order. Phone follows all of
    // them even though its -40 is the strongest, then Speaker. The -70 device matches on its
    // lower-case advertised name alone.
    EXPECT_EQ(namesOf(list),
        (std::vector<std::string> { "MY ITPP130B", "ITPP130B-AAAA", "itpp130b-bbbb", "Phone", "Speaker" }));
    // Only the two devices without the filter text are flagged as not matching.
    for (const auto& device : list)
        EXPECT_EQ(device.match, device.name != "Phone" && device.name != "Speaker") << device.name;
    EXPECT_FALSE(list.front().isPairedClassic);
}

TEST_F(BLEPrinterScanTest, NamesComeFromTheAdvertisementElseThePeripheral)
{
    // The advertised name wins over the peripheral name, so 'Printer' is never shown. The last
    // three devices are the strongest at -30, but they have empty or absent names and are left
    // out.
    const Uuid advertised = radio->addDevice(named("ITPP130B-LE", "Printer", -50));
    const Uuid peripheralOnly = radio->addDevice(named(std::nullopt, "ITPP130B-GATT", -60));
    radio->addDevice(named(std::nullopt, "", -30));
    radio->addDevice(named(std::nullopt, std::nullopt, -30));
    radio->addDevice(named("", std::nullopt, -30));
    BLEPrinter printer({ "ITPP130B" });

    const auto list = printer.scan(1);

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (NearbyDevice { advertised, "ITPP130B-LE", -50, true, false }));
    EXPECT_EQ(list[1], (NearbyDevice { peripheralOnly, "ITPP130B-GATT", -60, true, false }));
}

TEST_F(BLEPrinterScanTest, NameTest)
{
    struct Row {
        std::vector<std::string> names;
        std::string device;
        bool passes;
    };
    // A device matches when the upper-cased device name contains an upper-cased filter. A device
    // name that is only a prefix of the filter fails, and so does a filter longer than the name.
    // Any one of several filters is enough, an empty filter string matches every name,
    // upper-casing turns ß into SS, and an empty filter list matches nothing.
    const Row rows[] = {
        { { "ITPP130B" }, "ITPP130B", true },
        { { "ITPP130B" }, "itpp130b_le", true },
        { { "itpp130b" }, "Printer ITPP130B", true },
        { { "ITPP130B" }, "ITPP13", false },
        { { "ITPP130B_LE" }, "ITPP130B", false },
        { { "D520", "ITPP" }, "ITPP130B", true },
        { { "" }, "Anything", true },
        { { "straße" }, "STRASSE-1", true },
        { {}, "ITPP130B", false },
    };
    for (const Row& row : rows) {
        // The row's device is looked up by its id, so other devices still on the radio do not
        // change the result.
        const Uuid id = radio->addDevice(named(row.device, row.device, -50));
        BLEPrinter printer(row.names);
        bool passes = false;
        for (const auto& device : printer.scan(1))
            if (device.id == id)
                passes = device.match;
        EXPECT_EQ(passes, row.passes) << row.device;
        // Stopping its advertising keeps this row's device out of the later rows' scans.
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterScanTest, KeepsTheLatestNameAndSignalOfEachDevice)
{
    const Uuid id = radio->addDevice(named("ITPP130B", "ITPP130B", -80));
    BLEPrinter printer({ "ITPP130B" });
    // Holds a copy of the list passed to each update.
    std::vector<std::vector<NearbyDevice>> updates;

    printer.scan(
        2,
        [&](const auto& list) {
            updates.push_back(list);
            // After each update the device advertises again with a stronger signal and a new local
            // name. The next update must show both values replaced in its single entry, not a
            // second entry.
            radio->changeDevice(id, [](SimBleDevice& device) {
                device.rssi = -40;
                device.localName = "ITPP130B-NEW";
            });
            radio->advertise(id);
        },
        [](const auto& list) { return list.front().rssi == -40; });

    // The stop test is false on the first update (-80) and true on the second (-40), so exactly
    // two updates arrive before the two-second scan would end.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], (std::vector<NearbyDevice> { { id, "ITPP130B", -80, true, false } }));
    EXPECT_EQ(updates[1], (std::vector<NearbyDevice> { { id, "ITPP130B-NEW", -40, true, false } }));
}

TEST_F(BLEPrinterScanTest, ReportsEveryHalfSecondUntilTheTimeIsUp)
{
    // Counting reports needs the pauses long beside the work between them.
    setTimeScale(0.2);
    radio->addDevice(named("ITPP130B", "ITPP130B", -50));
    BLEPrinter printer({ "ITPP130B" });
    int updates = 0;

    const auto list = printer.scan(2.2, [&](const auto&) { ++updates; });

    // Reports come after 0.5, 1, 1.5, 2 and 2.5 seconds, the last because a report always follows its pause.
    EXPECT_GE(updates, 4);
    EXPECT_LE(updates, 5);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(radio->isScanning());
}

TEST_F(BLEPrinterScanTest, ZeroSecondsReturnsNothingAndStillStopsScanning)
{
    radio->addDevice(named("ITPP130B", "ITPP130B", -50));
    BLEPrinter printer({ "ITPP130B" });
    bool updated = false;

    // With no time at all, no update runs and nothing is listed, yet the radio still sees one
    // start paired with one stop.
    const auto list = printer.scan(0, [&](const auto&) { updated = true; });

    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(updated);
    EXPECT_EQ(radio->scanStarts(), 1);
    EXPECT_EQ(radio->scanStops(), 1);
}

TEST_F(BLEPrinterScanTest, StopsEarlyWhenAskedOrCancelled)
{
    radio->addDevice(named("ITPP130B", "ITPP130B", -50));
    BLEPrinter printer({ "ITPP130B" });
    int updates = 0;

    // The stop test succeeds on the first update that lists a device, so only one update runs.
    auto list = printer.scan(
        100, [&](const auto&) { ++updates; }, [](const auto& list) { return !list.empty(); });
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(list.size(), 1u);

    // updates is 1 here, so the cancel test returns false on its first call (2) and true on its
    // second (3). Cancelling ends the scan with the devices found so far rather than an error, and
    // each of the two scans stopped the radio once.
    list = printer.scan(100, {}, {}, [&] { return ++updates == 3; });
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(radio->scanStops(), 2);
}

TEST_F(BLEPrinterScanTest, AFailingCallbackStillStopsScanning)
{
    BLEPrinter printer({ "ITPP130B" });

    // The callback's exception reaches the caller, and scanning has still been stopped on the way
    // out.
    EXPECT_THROW(printer.scan(10, [](const auto&) { throw std::runtime_error("window gone"); }), std::runtime_error);
    EXPECT_FALSE(radio->isScanning());
}

TEST_F(BLEPrinterScanTest, BluetoothMustBeOn)
{
    // Each state other than powered on maps to a user error, compared by title; resetting and
    // unknown both give the not-ready error.
    const std::pair<BleCentralState, UserError> rows[] = {
        { BleCentralState::poweredOff, UserError::bluetoothOff },
        { BleCentralState::unsupported, UserError::bluetoothUnsupported },
        { BleCentralState::unauthorized, UserError::bluetoothDenied },
        { BleCentralState::resetting, UserError::bluetoothNotReady },
        { BleCentralState::unknown, UserError::bluetoothNotReady },
    };
    for (const auto& [state, expected] : rows) {
        radio->setState(state);
        BLEPrinter printer({ "ITPP130B" });
        try {
            printer.scan(1);
            // Reached only if scan returned instead of throwing.
            ADD_FAILURE() << expected.title;
        } catch (const UserError& error) {
            EXPECT_EQ(error.title, expected.title);
        }
    }
    // Nothing was searched while Bluetooth was not on.
    EXPECT_EQ(radio->scanStarts(), 0);
}

TEST_F(BLEPrinterScanTest, WaitsForTheCentralToSettle)
{
    // Seconds to settle, and the radio settles only once the transport has seen it resetting.
    setTimeScale(0.2);
    radio->setState(BleCentralState::resetting);
    radio->addDevice(named("ITPP130B", "ITPP130B", -50));
    BLEPrinter printer({ "ITPP130B" });
    // The state turns to powered on the next time it is read, so scan must read the state again
    // while waiting instead of failing at once on resetting.
    radio->atNextStateRead([this] { radio->setState(BleCentralState::poweredOn); });

    const auto list = printer.scan(1);

    EXPECT_EQ(list.size(), 1u);
}

TEST_F(BLEPrinterScanTest, LogsADeniedPermission)
{
    radio->setState(BleCentralState::unauthorized);
    // Everything written to stderr is collected until it is read back below.
    testing::internal::CaptureStderr();
    {
        // The printer lives in its own scope so it is destroyed before the captured text is read.
        BLEPrinter printer({ "ITPP130B" });
        EXPECT_THROW(printer.scan(1), UserError);
    }
    // Only the end of the log line is checked, after a prefix that ends with a bracket.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("] Bluetooth permission denied\n"), std::string::npos);
}

TEST_F(BLEPrinterScanTest, StateChangesReachTheCallbackOnTheMainThread)
{
    BLEPrinter printer({ "ITPP130B" });
    std::vector<BleCentralState> states;
    bool onMainThread = true;
    // Records every reported state and whether each report ran on the application's main thread.
    printer.setOnStateChange([&](BleCentralState state) {
        states.push_back(state);
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    radio->setState(BleCentralState::poweredOff);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reports are queued to the main thread, so the Qt event loop is pumped until two states
    // arrive or ten seconds pass.
    while (states.size() < 2 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The first report was made before the callback was set, but it is read when the report runs.
    EXPECT_EQ(states, (std::vector<BleCentralState> { BleCentralState::poweredOn, BleCentralState::poweredOff }));
    EXPECT_TRUE(onMainThread);
    // The callback set above is still held by the printer.
    EXPECT_TRUE(printer.onStateChange());
}

TEST_F(BLEPrinterScanTest, AReleasedTransportReportsNoMore)
{
    bool called = false;
    {
        BLEPrinter printer({ "ITPP130B" });
        printer.setOnStateChange([&](BleCentralState) { called = true; });
        // The report reaches the main thread's queue, but runs only after the transport is gone.
        printer.scan(0);
        radio->setState(BleCentralState::poweredOff);
    }
    // This change comes after the printer is destroyed; processing events must run neither this
    // report nor the one queued inside the scope.
    radio->setState(BleCentralState::poweredOn);
    QCoreApplication::processEvents();

    EXPECT_FALSE(called);
}

TEST_F(BLEPrinterScanTest, AuthorizationTests)
{
    // Columns are the authorization, whether isAuthorized holds and whether isDenied holds; not
    // yet determined counts as neither.
    const std::tuple<BleAuthorization, bool, bool> rows[] = {
        { BleAuthorization::allowedAlways, true, false },
        { BleAuthorization::notDetermined, false, false },
        { BleAuthorization::denied, false, true },
        { BleAuthorization::restricted, false, true },
    };
    for (const auto& [authorization, authorized, denied] : rows) {
        radio->setAuthorization(authorization);
        EXPECT_EQ(BLEPrinter::isAuthorized(), authorized);
        EXPECT_EQ(BLEPrinter::isDenied(), denied);
    }
}

TEST_F(BLEPrinterScanTest, PairedInSettingsNamesTheFirstMatchingPairedDevice)
{
    BLEPrinter printer({ "ITPP130B" });
    // With no paired devices there is no name.
    EXPECT_EQ(printer.pairedInSettings(), std::nullopt);

    // The unnamed and non-matching entries are skipped, and the first match comes back in its own
    // lower-case spelling, not as the upper-cased filter.
    radio->setPairedDeviceNames({ std::nullopt, "Keyboard", "itpp130b-7f", "ITPP130B-80" });
    EXPECT_EQ(printer.pairedInSettings(), "itpp130b-7f");
}

TEST_F(BLEPrinterScanTest, UpperCasesTheNameFilter)
{
    BLEPrinter printer({ "itpp130b_le", "Straße" });
    // The filter is stored upper-cased, with ß expanded to SS.
    EXPECT_EQ(printer.names(), (std::vector<std::string> { "ITPP130B_LE", "STRASSE" }));
}

} // namespace
} // namespace dotwren::test
