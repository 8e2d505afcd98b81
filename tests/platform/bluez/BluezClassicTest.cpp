/*
 * Checks ClassicPrinter against a fake BlueZ: listing paired printers, delivering a whole job to
 * framed and unframed printers, a printer that hangs up mid-job, and a device with no serial port.
 * Each test fills a FakeBluez::Setup and builds BluezWorld from it before it creates the
 * transport. It then drives the transport and checks the simulated printers and the fake's call
 * counts. Printer state is read inside world.fake().sync, and processUntil waits for effects that
 * arrive later.
 */
#include "core/settings/PrinterProfile.h"
#include "links/classic/ClassicPrinter.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/DeviceIds.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PhomemoTestJob.h"
#include "tests/support/SampleJob.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// Sets only name and address; tests then change the defaults they need, such as printer->behaviour
// or serialPort.
FakeBluez::PairedDevice phomemo(const std::string& name, const std::string& address)
{
    FakeBluez::PairedDevice device;
    device.name = name;
    device.address = address;
    return device;
}

TEST(BluezClassicTest, PairedPrintersAreListedByName)
{
    FakeBluez::Setup setup;
    // "Keyboard" is left out of the expected list, and the two printers come back sorted by name:
    // PM-241-BT-A before PM-241-BT-B, though B was listed first.
    setup.paired = { phomemo("PM-241-BT-B", "00:1A:7D:DA:71:02"), phomemo("Keyboard", "00:1A:7D:DA:71:03"),
        phomemo("PM-241-BT-A", "00:1A:7D:DA:71:04") };
    // A known LE device is present too, yet no entry for it is expected.
    setup.le = { FakeBluez::LeDevice() };
    setup.le[0].known = true;
    BluezWorld world(setup);
    ClassicPrinter transport(PrinterProfile::phomemo241, {});

    const std::vector<NearbyDevice> expected { { idOf("00:1A:7D:DA:71:04"), "PM-241-BT-A", 0, true, true },
        { idOf("00:1A:7D:DA:71:02"), "PM-241-BT-B", 0, true, true } };
    EXPECT_EQ(transport.pairedPrinters(), expected);
}

TEST(BluezClassicTest, AFullJobArrivesIntactFramedAndUnframed)
{
    const MonoBitmap label = sampleLabel(384, 600);
    FakeBluez::Setup setup;
    setup.paired = { phomemo("PM-241-BT", "00:1A:7D:DA:71:13"), phomemo("PM-241-BT", "00:1A:7D:DA:71:14") };
    setup.paired[1].printer->behaviour.framed = false;
    // The copy keeps each entry's printer handle, so every simulated printer can still be checked
    // after BluezWorld takes the setup.
    const std::vector<FakeBluez::PairedDevice> devices = setup.paired;
    BluezWorld world(setup);
    ClassicPrinter transport(PrinterProfile::phomemo241, {});

    for (const FakeBluez::PairedDevice& device : devices) {
        SCOPED_TRACE(device.printer->behaviour.framed ? "framed" : "unframed");
        const auto reached = transport.connect(idOf(device.address));
        EXPECT_EQ(reached.name, "PM-241-BT");
        // The job is built to match whatever the transport reports for segmented().
        const std::vector<std::uint8_t> job = phomemoTestJob(label, transport.segmented());
        transport.send(job);
        transport.disconnect();

        const SimulatedPhomemo& printer = *device.printer;
        // The last bytes may still be on their way when the link closes.
        ASSERT_TRUE(processUntil([&] { return world.fake().sync([&] { return !printer.labels().empty(); }); }));
        // An ASSERT inside the lambda returns only from the lambda, so the later checks are
        // skipped for that device while the loop goes on.
        world.fake().sync([&] {
            EXPECT_EQ(printer.problems(), std::vector<std::string> {});
            ASSERT_EQ(printer.labels().size(), 1u);
            EXPECT_EQ(printer.labels()[0].bitmap(label.width), label);
            EXPECT_EQ(printer.badFrames(), 0);
        });
    }
    // Two connections share one registered profile, while each connection ends with its own
    // DisconnectProfile and, later, its own Disconnect.
    EXPECT_EQ(world.fake().count("RegisterProfile"), 1u);
    EXPECT_TRUE(processUntil([&] { return world.fake().count("Disconnect") == 2; }));
    EXPECT_EQ(world.fake().count("DisconnectProfile"), 2u);
}

TEST(BluezClassicTest, APrinterThatHangsUpMidJobInterruptsIt)
{
    FakeBluez::Setup setup;
    setup.paired = { phomemo("PM-241-BT", "00:1A:7D:DA:71:13") };
    // Set so the printer hangs up before this 384x600 job is done, which is why no label is
    // expected.
    setup.paired[0].printer->behaviour.hangUpAfter = 5000;
    const auto printer = setup.paired[0].printer;
    BluezWorld world(setup);
    ClassicPrinter transport(PrinterProfile::phomemo241, {});
    // Connects without naming a device; the setup holds one paired device.
    transport.connect(std::nullopt);

    const auto thrown
        = thrownUserError([&] { transport.send(phomemoTestJob(sampleLabel(384, 600), transport.segmented())); });

    // The hang-up shows as the write that failed or as the channel closing, whichever comes first.
    EXPECT_TRUE(sameEntry(thrown, UserError::interrupted)) << (thrown ? thrown->description() : "no error");
    world.fake().sync([&] { EXPECT_TRUE(printer->labels().empty()); });
    transport.disconnect();
}

TEST(BluezClassicTest, ADeviceWithoutASerialPortIsSaidSo)
{
    FakeBluez::Setup setup;
    setup.paired = { phomemo("PM-241-BT", "00:1A:7D:DA:71:13") };
    // Marks the paired device as having no serial port.
    setup.paired[0].serialPort = false;
    BluezWorld world(setup);
    ClassicPrinter transport(PrinterProfile::phomemo241, {});

    EXPECT_TRUE(sameError(thrownUserError([&] { transport.connect(std::nullopt); }), UserError::phomemoNoSerialPort));
    // The missing port is reported before any ConnectProfile call is made.
    EXPECT_EQ(world.fake().count("ConnectProfile"), 0u);
}

} // namespace
} // namespace dotwren::test
