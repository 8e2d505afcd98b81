/*
 * Tests PrinterConnection, which puts the Bluetooth LE and Classic transports behind one interface
 * chosen by printer profile. The SimPrintersTest fixture supplies a simulated LE radio with its
 * printer and a Classic host where the tests pair devices. Each test checks how one operation
 * behaves on the two transports: the name filter, scan, the segmented answer, the settings lookup,
 * the state callback, and send with its chunk size.
 */
#include "links/connection/PrinterConnection.h"

#include "tests/support/MainLoop.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/ThrownUserError.h"

namespace dotwren::test {
namespace {

class PrinterConnectionTest : public SimPrintersTest {
protected:
    // The names a search lists as matching, in the order listed.
    static std::vector<std::string> matching(const std::vector<NearbyDevice>& devices)
    {
        std::vector<std::string> names;
        for (const NearbyDevice& device : devices)
            if (device.match)
                names.push_back(device.name);
        return names;
    }
};

TEST_F(PrinterConnectionTest, TheNameFilterOfEachModel)
{
    radio->addDevice(munbyn("ITPP130B-5C2E", -40));
    radio->addDevice(munbyn("ITPP130B_LE", -60));
    pairPhomemo("PM-241-BT", "00-1a-7d-da-71-01");
    pairPhomemo("D520BT", "00-1a-7d-da-71-02");
    struct Row {
        PrinterProfile profile;
        std::vector<std::string> names;
        std::vector<std::string> found;
    };
    const Row rows[] = {
        { PrinterProfile::munbyn, {}, { "ITPP130B-5C2E", "ITPP130B_LE" } },
        { PrinterProfile::munbyn, { "ITPP130B_LE" }, { "ITPP130B_LE" } },
        // An empty filter reaches the Classic transport empty, which then goes by the model's own rule.
        { PrinterProfile::phomemo241, {}, { "PM-241-BT" } },
        { PrinterProfile::phomemo520, {}, { "D520BT" } },
        { PrinterProfile::phomemo241, { "D520" }, { "D520BT" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile.rawValue() + " filtered by " + std::to_string(row.names.size()) + " names");
        PrinterConnection connection(row.profile, row.names);
        // names() returns the filter exactly as it was given, including an empty one.
        EXPECT_EQ(connection.names(), row.names);
        EXPECT_EQ(matching(connection.scanAll(1)), row.found);
    }
}

TEST_F(PrinterConnectionTest, SegmentedIsTheClassicPrintersAnswerAndNeverSetForBluetoothLE)
{
    radio->addDevice(munbyn());
    pairPhomemo("PM-241-BT", "00-1a-7d-da-71-01", [](auto& b) { b.rasterMode = "4"; });
    PrinterConnection ble(PrinterProfile::munbyn, {});
    ble.connect(std::nullopt);
    EXPECT_FALSE(ble.segmented());
    ble.disconnect();

    PrinterConnection classic(PrinterProfile::phomemo241, {});
    // Before a Classic connection is made, segmented is false; it only comes from the handshake.
    EXPECT_FALSE(classic.segmented());
    const PrinterConnection::Reached reached = classic.connect(std::nullopt);
    EXPECT_EQ(reached.name, "PM-241-BT");
    // The reached id is the 12-digit form of the paired address, as converted by classicID.
    EXPECT_EQ(reached.id, *PrinterProfile::classicID("001a7dda7101"));
    EXPECT_TRUE(classic.segmented());
    classic.disconnect();
}

TEST_F(PrinterConnectionTest, APairedMunbynIsReportedOnlyOnBluetoothLE)
{
    radio->setPairedDeviceNames({ std::nullopt, "Headphones", "ITPP130B-9F01" });
    pairPhomemo("ITPP130B-9F01", "00-1a-7d-da-71-01");
    EXPECT_EQ(PrinterConnection(PrinterProfile::munbyn, {}).pairedInSettings(), "ITPP130B-9F01");
    // The settings lookup reads the LE radio's paired names. A Classic profile reports nothing,
    // even when its filter matches a paired Classic device.
    EXPECT_EQ(PrinterConnection(PrinterProfile::phomemo241, { "ITPP130B" }).pairedInSettings(), std::nullopt);
}

TEST_F(PrinterConnectionTest, AClassicSearchAlreadyCancelledReadsNothing)
{
    // With the controller off, reading the paired printers would fail.
    classicHost->power = ClassicHost::Power::off;
    PrinterConnection connection(PrinterProfile::phomemo241, {});
    int updates = 0;
    // The cancel test is true from the start, so the scan returns before reading the paired list.
    // With the power off, reading that list would have thrown.
    const auto found = connection.scan(
        5, [&](const auto&) { ++updates; }, {}, [] { return true; });
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(updates, 0);
    // The same scan with no cancel test does read the list and fails with bluetoothOff, which
    // shows that the first call skipped the read.
    EXPECT_TRUE(sameError(thrownUserError([&] { connection.scan(5); }), UserError::bluetoothOff));
}

TEST_F(PrinterConnectionTest, AClassicSearchReportsThePairedPrintersOnceAndNeverStopsEarly)
{
    pairPhomemo("PM-241-BT", "00-1a-7d-da-71-02");
    pairPhomemo("PM-241-BT", "00-1a-7d-da-71-01");
    PrinterConnection connection(PrinterProfile::phomemo241, {});
    std::vector<std::vector<NearbyDevice>> updates;
    int stopTests = 0;
    // A Classic scan returns as soon as the paired list has been read and reported once. It never
    // asks the stop test and does not wait for the timeout.
    const auto found = connection.scan(
        60, [&](const auto& list) { updates.push_back(list); },
        [&](const auto&) {
            ++stopTests;
            return true;
        },
        [] { return false; });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].isPairedClassic && found[0].match);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], found);
    EXPECT_EQ(stopTests, 0);
    // scanAll gives the same list as scan, since the paired list does not change while scanning.
    EXPECT_EQ(connection.scanAll(60), found);
}

TEST_F(PrinterConnectionTest, StateChangesReachTheCallbackOfABluetoothLEConnectionOnly)
{
    PrinterConnection ble(PrinterProfile::munbyn, {});
    PrinterConnection classic(PrinterProfile::phomemo241, {});
    std::vector<BleCentralState> states;
    int classicCalls = 0;
    ble.setOnStateChange([&](BleCentralState state) { states.push_back(state); });
    classic.setOnStateChange([&](BleCentralState) { ++classicCalls; });
    // The central's first report, made when it was created, may come first.
    processFor(std::chrono::milliseconds(100));
    states.clear();

    radio->setState(BleCentralState::poweredOff);
    EXPECT_TRUE(processUntil([&] { return !states.empty(); }));
    processFor(std::chrono::milliseconds(100));
    // The extra 100 ms after the first report shows that a single state change gives a single
    // callback.
    EXPECT_EQ(states, std::vector<BleCentralState> { BleCentralState::poweredOff });
    EXPECT_EQ(classicCalls, 0);

    // The stored callback is the one set.
    ASSERT_TRUE(classic.onStateChange());
    classic.onStateChange()(BleCentralState::poweredOn);
    EXPECT_EQ(classicCalls, 1);

    // Clearing the callback stops delivery, so the later power-on adds nothing to the states.
    ble.setOnStateChange({});
    EXPECT_FALSE(ble.onStateChange());
    radio->setState(BleCentralState::poweredOn);
    processFor(std::chrono::milliseconds(100));
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(PrinterConnectionTest, JobsReachEitherPrinterWholeAndOnlyBluetoothLEUsesTheChunk)
{
    const Uuid munbynID = radio->addDevice(munbyn());
    const auto phomemo = pairPhomemo("PM-241-BT", "00-1a-7d-da-71-01", [](auto& b) { b.framed = false; });
    const MonoBitmap label = sampleLabel(96, 40);
    const std::vector<std::uint8_t> job = sampleTsplJob(label);

    PrinterConnection ble(PrinterProfile::munbyn, {});
    ble.connect(std::nullopt);
    // Chunk size 50 limits every LE write to 50 bytes, as the loop below checks.
    ble.send(job, 50, 0);
    ble.disconnect();
    ASSERT_EQ(printer->labels().size(), 1u);
    EXPECT_EQ(printer->labels()[0].bitmap, label);
    for (const SimWrite& write : radio->writes(munbynID))
        EXPECT_LE(write.bytes.size(), 50u);

    PrinterConnection classic(PrinterProfile::phomemo241, {});
    classic.connect(std::nullopt);
    const std::size_t before = phomemo->channel()->writes().size();
    double lastProgress = 0;
    // The Classic send ignores the chunk size: the unframed printer gets the whole job in one
    // write, and the last progress report is exactly 1.0.
    classic.send(job, 50, 0, [&](double fraction) { lastProgress = fraction; });
    classic.disconnect();
    const auto& writes = phomemo->channel()->writes();
    ASSERT_EQ(writes.size() - before, 1u);
    EXPECT_EQ(writes.back(), job.size());
    EXPECT_EQ(lastProgress, 1.0);
}

} // namespace
} // namespace dotwren::test
