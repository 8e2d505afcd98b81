/*
 * Drives BLEPrinter against a fake BlueZ: searching, connecting, sending a whole TSPL job over
 * each write path, and turning link drops, refused writes, stalls and connect error replies into
 * UserError entries. Each test fills a FakeBluez::Setup with LE devices, builds a BluezWorld from
 * it, and then uses a transport. It checks what the transport returns or throws and also what the
 * fake recorded: calls, write types, socket bytes and the labels each fake printer decoded. Tests
 * copy setup.le before building the world and read each printer through that copy, so the printer
 * objects are shared between the copy and the fake.
 */
#include "core/settings/PrinterProfile.h"
#include "links/base/TimeScale.h"
#include "links/ble/BLEPrinter.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/DeviceIds.h"
#include "tests/support/MainLoop.h"
#include "tests/support/SampleJob.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace dotwren::test {
namespace {

// Builds an advertising LE device with the given name, address and signal strength. Every other
// field keeps the FakeBluez default.
FakeBluez::LeDevice munbyn(const std::string& name, const std::string& address, int rssi = -55)
{
    FakeBluez::LeDevice device;
    device.name = name;
    device.address = address;
    device.rssi = rssi;
    return device;
}

TEST(BluezBleTest, ASearchListsTheAdvertisingDevicesByNameAndSignal)
{
    FakeBluez::Setup setup;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01", -60),
        munbyn("Living Room Speaker", "F0:01:02:03:04:05", -40) };
    // This device is known to BlueZ but not advertising, so the search must leave it out.
    FakeBluez::LeDevice silent = munbyn("ITPP130B-0LD0", "DC:0D:30:00:00:02");
    silent.known = true;
    silent.advertising = false;
    setup.le.push_back(silent);
    // A paired device with default fields is also present. It does not appear in the result, so
    // the search lists only LE advertisers.
    setup.paired = { FakeBluez::PairedDevice() };
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });

    const std::vector<NearbyDevice> found = transport.scan(2);

    // Both advertisers come back in setup order with their own signal strength, including the
    // device that is not a printer. Only the first has the fourth field set.
    const std::vector<NearbyDevice> expected { { idOf("DC:0D:30:5C:2E:01"), "ITPP130B-5C2E", -60, true, false },
        { idOf("F0:01:02:03:04:05"), "Living Room Speaker", -40, false, false } };
    EXPECT_EQ(found, expected);
    const QVariantMap filter = world.fake().discoveryFilter();
    EXPECT_EQ(filter.value("Transport").toString(), "le");
    // DuplicateData asks BlueZ to report repeated advertisements from the same device, not only
    // the first one.
    EXPECT_EQ(filter.value("DuplicateData").toBool(), true);
    // Stopping is not waited for.
    EXPECT_TRUE(processUntil([&] { return !world.fake().discovering(); }));
    EXPECT_EQ(world.fake().count("StopDiscovery"), 1u);
}

TEST(BluezBleTest, AFullJobArrivesIntactOverEachWayOfWriting)
{
    struct Row {
        const char* way;
        bool acquireWrite;
        bool withoutResponse;
        std::string writeType;
    };
    // Three write paths are tested. The first is a socket from AcquireWrite with
    // write-without-response. The second is WriteValue commands, with no AcquireWrite. The third
    // is WriteValue requests, used when AcquireWrite is offered but write-without-response is not.
    const Row rows[] = { { "write socket", true, true, "" }, { "write commands", false, true, "command" },
        { "write requests", true, false, "request" } };
    FakeBluez::Setup setup;
    for (int i = 0; i < 3; ++i) {
        // Device i takes the settings of row i and gets its own name and address, so the loop
        // below can connect to each device separately.
        FakeBluez::LeDevice device = munbyn("ITPP130B-000" + std::to_string(i), "DC:0D:30:00:00:1" + std::to_string(i));
        device.known = true;
        device.offersAcquireWrite = rows[i].acquireWrite;
        device.writeWithoutResponse = rows[i].withoutResponse;
        setup.le.push_back(device);
    }
    const std::vector<FakeBluez::LeDevice> devices = setup.le;
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });
    const MonoBitmap label = sampleLabel(800, 1200);
    const std::vector<std::uint8_t> job = sampleTsplJob(label);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].way);
        // Totals are taken before each row, so the checks below count only that row's traffic.
        const std::size_t socketBytes = world.fake().socketBytes();
        const std::size_t writeValues = world.fake().writeValueTypes().size();
        const auto reached = transport.connect(idOf(devices[i].address));
        EXPECT_EQ(reached.name, devices[i].name);
        transport.send(job, 180, 0);
        transport.disconnect();

        // The last bytes may still be on their way when the link closes.
        ASSERT_TRUE(processUntil([&] { return !devices[i].printer->labels().empty(); }));
        const auto labels = devices[i].printer->labels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_TRUE(labels[0].bitmap == label);
        EXPECT_EQ(devices[i].printer->problems(), std::vector<std::string> {});
        // Only the socket path puts bytes on the socket, and there it puts the whole job. The
        // WriteValue paths add nothing to the socket.
        EXPECT_EQ(world.fake().socketBytes() - socketBytes, rows[i].writeType.empty() ? job.size() : 0);
        const std::vector<std::string> types = world.fake().writeValueTypes();
        // (n + 179) / 180 is n / 180 rounded up. For example, a 1000-byte job gives 6 writes. The
        // socket path expects no WriteValue calls. The other paths expect one call per write, each
        // of the row's type.
        const std::vector<std::string> expected(
            rows[i].writeType.empty() ? 0 : (job.size() + 179) / 180, rows[i].writeType);
        EXPECT_EQ(std::vector<std::string>(types.begin() + std::ptrdiff_t(writeValues), types.end()), expected);
    }
    // Over all three rows, the largest single socket write equals the 180 passed to send.
    EXPECT_EQ(world.fake().largestSocketWrite(), 180u);
}

TEST(BluezBleTest, ConnectingPrefersLowEnergyAndListensToTheNotifyCharacteristic)
{
    FakeBluez::Setup setup;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01") };
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });

    const auto reached = transport.connect(std::nullopt);
    EXPECT_EQ(reached.id, idOf("DC:0D:30:5C:2E:01"));
    transport.disconnect();

    const std::string device = "/org/bluez/hci0/dev_DC_0D_30_5C_2E_01";
    const std::vector<std::string> calls = world.fake().calls();
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call); };
    // Comparing the iterators checks order: the PreferredBearer property is set to le before
    // Connect is called on the device.
    EXPECT_LT(at("Set " + device + " PreferredBearer=le"), at("Connect " + device));
    // The notify characteristic's object lies under the device path, and StartNotify must have
    // been called on it.
    EXPECT_NE(at("StartNotify " + device + "/service0010/char0013"), calls.end());
    // Disconnect reaches the fake later, so the event loop runs until exactly one Disconnect has
    // been counted.
    EXPECT_TRUE(processUntil([&] { return world.fake().count("Disconnect") == 1; }));
}

TEST(BluezBleTest, ALinkThatDropsMidJobInterruptsIt)
{
    FakeBluez::Setup setup;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01") };
    setup.le[0].known = true;
    // The fake cuts the link after 30000 bytes of the job have gone.
    setup.le[0].dropAfterBytes = 30000;
    const auto printer = setup.le[0].printer;
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });
    transport.connect(idOf("DC:0D:30:5C:2E:01"));

    const auto thrown = thrownUserError([&] { transport.send(sampleTsplJob(sampleLabel(800, 1200)), 180, 0); });

    // The drop shows as the write that failed or as the link going down, whichever comes first.
    EXPECT_TRUE(sameEntry(thrown, UserError::interrupted)) << (thrown ? thrown->description() : "no error");
    // The fake printer decodes no label from a job that was cut off.
    EXPECT_TRUE(printer->labels().empty());
    transport.disconnect();
}

TEST(BluezBleTest, AConnectErrorReplyIsThePlatformError)
{
    struct Row {
        std::string name;
        std::string address;
        std::string error;
        std::string message;
        UserError expected;
        std::size_t attempts;
    };
    // A generic failure is tried three times and ends as noResponse. An authentication failure is
    // tried once and ends as pairedInSettings. Both errors carry the D-Bus error name and message
    // as details.
    const Row rows[] = {
        { "ITPP130B-AAAA", "DC:0D:30:00:AA:AA", "org.bluez.Error.Failed", "le-connection-abort-by-local",
            UserError::noResponse.withDetails("org.bluez.Error.Failed: le-connection-abort-by-local"), 3 },
        { "ITPP130B-BBBB", "DC:0D:30:00:BB:BB", "org.bluez.Error.AuthenticationFailed", "Authentication Failed",
            UserError::pairedInSettings("ITPP130B")
                .withDetails("org.bluez.Error.AuthenticationFailed: Authentication Failed"),
            1 },
    };
    FakeBluez::Setup setup;
    // Each device gets its own error reply. Each row's transport is built for that device's full
    // name, so it connects only to its own device.
    for (const Row& row : rows) {
        setup.le.push_back(munbyn(row.name, row.address));
        setup.le.back().connectError = { row.error, row.message };
    }
    BluezWorld world(setup);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        BLEPrinter transport({ row.name });

        const auto thrown = thrownUserError([&] { transport.connect(std::nullopt); });

        EXPECT_TRUE(sameError(thrown, row.expected))
            << (thrown ? thrown->title + " / " + thrown->details.value_or("") : "none");
        // BlueZ names a device object under the adapter's path, using the address with its colons
        // turned into underscores.
        const std::string device
            = "/org/bluez/hci0/dev_" + QString::fromStdString(row.address).replace(':', '_').toStdString();
        EXPECT_EQ(world.fake().count("Connect " + device), row.attempts);
    }
}

// Another program's discovery saw the printer first: BlueZ has its signal and reports nothing new.
TEST(BluezBleTest, ASearchListsAPrinterSeenBeforeWhileAnotherProgramDiscovers)
{
    FakeBluez::Setup setup;
    // Another client keeps discovery running, and the device is already known before this search
    // starts.
    setup.otherClientDiscovering = true;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01", -60) };
    setup.le[0].known = true;
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });

    const std::vector<NearbyDevice> found = transport.scan(1);

    const std::vector<NearbyDevice> expected { { idOf("DC:0D:30:5C:2E:01"), "ITPP130B-5C2E", -60, true, false } };
    EXPECT_EQ(found, expected);
    // The discovery filter sent in this case includes an RSSI entry.
    EXPECT_TRUE(world.fake().discoveryFilter().contains("RSSI"));
}

// BlueZ takes writes at once and queues them: the job is sent when they have left, whatever way
// they went.
TEST(BluezBleTest, ALabelArrivesWholeOverASlowLink)
{
    struct Row {
        const char* way;
        bool acquireWrite;
        std::string address;
    };
    const Row rows[]
        = { { "write socket", true, "DC:0D:30:00:00:11" }, { "write commands", false, "DC:0D:30:00:00:12" } };
    FakeBluez::Setup setup;
    for (const Row& row : rows) {
        setup.le.push_back(munbyn("ITPP130B-" + row.address.substr(12, 2), row.address));
        setup.le.back().known = true;
        setup.le.back().offersAcquireWrite = row.acquireWrite;
        // The fake link is capped at 4000 bytes a second, so the job takes time to cross and send
        // has to wait for the queued writes to drain.
        setup.le.back().linkBytesPerSecond = 4000;
    }
    const std::vector<FakeBluez::LeDevice> devices = setup.le;
    BluezWorld world(setup);
    const MonoBitmap label = sampleLabel(800, 1200);
    const std::vector<std::uint8_t> job = sampleTsplJob(label);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].way);
        const auto& printer = devices[i].printer;
        BLEPrinter transport({ "ITPP130B" });
        transport.connect(idOf(devices[i].address));

        transport.send(job, 180, 0);

        // This is checked right after send returns, with no event loop run in between. Every byte
        // must already have reached the printer by the time send returns.
        EXPECT_EQ(printer->bytesReceived(), job.size());
        transport.disconnect();
        // The loop waits until the fake shows this device disconnected before the next row
        // connects.
        ASSERT_TRUE(processUntil([&] { return !world.fake().connected(devices[i].address); }));
        ASSERT_EQ(printer->labels().size(), 1u);
        EXPECT_TRUE(printer->labels()[0].bitmap == label);
    }
}

// The last bytes of a long label never leave: the wait for them gives up once nothing has moved for
// the stall time, not after minutes reckoned from the label's size at the slowest link's rate.
TEST(BluezBleTest, APrinterThatStopsReadingNearTheEndStallsTheSend)
{
    const std::vector<std::uint8_t> job = sampleTsplJob(sampleLabel(800, 3200));
    FakeBluez::Setup setup;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01") };
    setup.le[0].known = true;
    // Reading stops at 99 / 100 of the job. For example, a 100,000-byte job stops being read after
    // 99,000 bytes, and the last 1,000 bytes never leave.
    setup.le[0].stopReadingAfterBytes = job.size() * 99 / 100;
    const auto printer = setup.le[0].printer;
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });
    transport.connect(idOf("DC:0D:30:5C:2E:01"));
    const auto start = std::chrono::steady_clock::now();

    // A stall must end the send with the stalled error, and the elapsed time is measured from just
    // before this call.
    const auto thrown = thrownUserError([&] { transport.send(job, 180, 0); });

    EXPECT_TRUE(sameError(thrown, UserError::stalled)) << (thrown ? thrown->title : "no error");
    EXPECT_LT(std::chrono::steady_clock::now() - start, scaled(80));
    // Fewer bytes than the whole job reached the printer, so the send gave up before the end
    // rather than after finishing.
    EXPECT_LT(printer->bytesReceived(), job.size());
    transport.disconnect();
}

// BlueZ before 5.62 tells the MTU only with the write socket.
TEST(BluezBleTest, TheWriteLengthFollowsTheLinkFromTheFirstLabelOn)
{
    FakeBluez::Setup setup;
    setup.le = { munbyn("ITPP130B-5C2E", "DC:0D:30:5C:2E:01") };
    setup.le[0].known = true;
    // The fake publishes no MTU property. The MTU of 185 is known only through the write socket.
    setup.le[0].mtuProperty = false;
    setup.le[0].mtu = 185;
    const auto printer = setup.le[0].printer;
    BluezWorld world(setup);
    BLEPrinter transport({ "ITPP130B" });
    StderrCapture log;

    transport.connect(idOf("DC:0D:30:5C:2E:01"));
    // The requested write length of 1000 is above what the link takes. The length used comes out
    // as 182, which is the MTU of 185 less the 3-byte ATT header.
    transport.send(sampleTsplJob(sampleLabel(200, 100)), 1000, 0);
    transport.disconnect();

    // The log line shows the link's length was already applied to this first label.
    EXPECT_NE(log.finish().find(", 182 bytes per write"), std::string::npos);
    EXPECT_EQ(world.fake().largestSocketWrite(), 182u);
    EXPECT_EQ(printer->labels().size(), 1u);
}

TEST(BluezBleTest, AWriteBlueZRefusesInterruptsTheJob)
{
    struct Row {
        const char* way;
        bool acquireWrite;
        std::string address;
    };
    const Row rows[]
        = { { "write socket", true, "DC:0D:30:00:00:21" }, { "write commands", false, "DC:0D:30:00:00:22" } };
    FakeBluez::Setup setup;
    for (const Row& row : rows) {
        setup.le.push_back(munbyn("ITPP130B-" + row.address.substr(12, 2), row.address));
        setup.le.back().known = true;
        setup.le.back().offersAcquireWrite = row.acquireWrite;
        // BlueZ refuses every write after 20000 bytes, on either path.
        setup.le.back().failWritesAfterBytes = 20000;
    }
    const std::vector<FakeBluez::LeDevice> devices = setup.le;
    BluezWorld world(setup);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].way);
        BLEPrinter transport({ "ITPP130B" });
        transport.connect(idOf(devices[i].address));

        const auto thrown = thrownUserError([&] { transport.send(sampleTsplJob(sampleLabel(800, 1200)), 180, 0); });

        // Both paths must report a refused write as interrupted.
        EXPECT_EQ(thrown ? thrown->title : "no error", UserError::interrupted.title);
        transport.disconnect();
        EXPECT_TRUE(devices[i].printer->labels().empty());
    }
}

// BlueZ never answers Connect with a pairing error: a printer that lost the keys BlueZ keeps makes the
// encryption fail and the link drop, which Connect reports as the reason the link went down.
TEST(BluezBleTest, APairingThePrinterLostAsksToRemoveIt)
{
    using Reply = std::pair<std::string, std::string>;
    struct Row {
        std::string case_;
        bool paired;
        std::optional<Reply> connectError;
        bool dropsDuringDiscovery;
        std::string title;
        std::size_t attempts;
    };
    // This is the title every row with a paired device expects.
    const std::string removePairing = UserError::pairedInSettings("ITPP130B").title;
    // Each reply that means the keys no longer match, and each drop during discovery on a paired
    // device, is tried once and asks for the pairing to be removed. An unpaired device that drops
    // in discovery is tried three times and ends as noResponse.
    const Row rows[] = {
        { "aborted here", true, Reply("org.bluez.Error.Failed", "le-connection-abort-by-local"), false, removePairing,
            1 },
        { "key missing", true, Reply("org.bluez.Error.Failed", "le-connection-key-missing"), false, removePairing, 1 },
        { "aborted here, older BlueZ", true, Reply("org.bluez.Error.Failed", "Software caused connection abort"), false,
            removePairing, 1 },
        { "dropped in discovery", true, std::nullopt, true, removePairing, 1 },
        { "not paired, dropped in discovery", false, std::nullopt, true, UserError::noResponse.title, 3 },
    };
    FakeBluez::Setup setup;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        setup.le.push_back(munbyn("ITPP130B-000" + std::to_string(i), "DC:0D:30:00:00:3" + std::to_string(i)));
        setup.le.back().known = true;
        setup.le.back().paired = rows[i].paired;
        setup.le.back().connectError = rows[i].connectError;
        setup.le.back().dropsDuringDiscovery = rows[i].dropsDuringDiscovery;
    }
    const std::vector<FakeBluez::LeDevice> devices = setup.le;
    BluezWorld world(setup);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].case_);
        BLEPrinter transport({ devices[i].name });

        const auto thrown = thrownUserError([&] { transport.connect(std::nullopt); });

        EXPECT_EQ(thrown ? thrown->title : "no error", rows[i].title);
        // This is the object path of device i, matching the address built in the setup loop above.
        const std::string device = "/org/bluez/hci0/dev_DC_0D_30_00_00_3" + std::to_string(i);
        EXPECT_EQ(world.fake().count("Connect " + device), rows[i].attempts);
    }
}

} // namespace
} // namespace dotwren::test
