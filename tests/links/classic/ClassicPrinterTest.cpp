/*
 * Tests how a ClassicPrinter lists paired devices, chooses one, connects and runs the handshake,
 * against a simulated Classic host. Most tests pair devices built by the device helper, whose
 * printer behaviour can be adjusted before pairing. Table-driven tests install a new host on each
 * row, so every row starts with its own set of devices. The checks look at the thrown UserError,
 * the number of SDP queries and closes, the channel's write sizes, the stderr log, and whether the
 * printer chose segmented mode.
 */
#include "links/classic/ClassicPrinter.h"
#include "links/base/TimeScale.h"

#include "tests/support/DeviceIds.h"
#include "tests/support/SimClassicHost.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using test::idOf;
using test::sameError;
using test::SimClassicDevice;
using test::SimClassicHost;
using test::SimulatedPhomemo;
using test::thrownUserError;

using Adjust = std::function<void(SimulatedPhomemo::Behaviour&)>;

// Builds a device setup. A missing name stands for a device that reports none; adjust, if given,
// changes the printer behaviour before pairing.
SimClassicDevice::Setup device(std::optional<std::string> name, std::string address, const Adjust& adjust = {})
{
    SimClassicDevice::Setup setup;
    setup.name = std::move(name);
    setup.address = std::move(address);
    if (adjust)
        adjust(setup.printer->behaviour);
    return setup;
}

class ClassicPrinterTest : public testing::Test {
protected:
    // Waits that end once the printer answers, such as the hello, keep a deadline that a slow, busy
    // machine meets with room to spare; only unanswered ones cost their length.
    void SetUp() override { setTimeScale(0.5); }

    // Each test starts with a new simulated host installed; ClassicPrinter finds the installed
    // host rather than being handed one.
    std::shared_ptr<SimClassicHost> host = SimClassicHost::installed();
};

TEST_F(ClassicPrinterTest, PairedPrintersAreTheMatchingOnesSortedByName)
{
    // Addresses come with dashes or colons and in either case; the listed ids are the 12 lowercase
    // hex digits with separators dropped.
    host->pair(device("pm241 lower", "00-1a-7d-da-71-01"));
    host->pair(device("PM241_Zed", "00:1A:7D:DA:71:02"));
    host->pair(device(std::nullopt, "00-1a-7d-da-71-03"));
    host->pair(device("D520BT", "00-1a-7d-da-71-04"));
    host->pair(device("PM-241-BT", "00-1a-7d-da-71-05"));
    host->pair(device("PM-241-BT", "00-1a-7d-da-71-06"));
    ClassicPrinter printer(PrinterProfile::phomemo241, {});
    // The nameless device and the one the default rule does not match are left out. The rest sort
    // by byte value, so uppercase comes before lowercase and "-" before "2". The two equal names
    // come out in id order.
    const std::vector<NearbyDevice> expected {
        { idOf("001a7dda7105"), "PM-241-BT", 0, true, true },
        { idOf("001a7dda7106"), "PM-241-BT", 0, true, true },
        { idOf("001a7dda7102"), "PM241_Zed", 0, true, true },
        { idOf("001a7dda7101"), "pm241 lower", 0, true, true },
    };
    EXPECT_EQ(printer.pairedPrinters(), expected);
}

TEST_F(ClassicPrinterTest, ChoosingThePrinter)
{
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, const char*>> paired;
        std::optional<const char*> saved;
        std::optional<const char*> reached;
        std::optional<UserError> error;
    };
    const Row rows[] = {
        { "one matching printer", { { "PM-241-BT", "001a7dda7101" }, { "D520BT", "001a7dda7102" } }, {}, "001a7dda7101",
            {} },
        { "two matching printers", { { "PM-241-BT", "001a7dda7101" }, { "PM241", "001a7dda7102" } }, {}, {},
            UserError::choosePhomemo },
        { "the remembered one of two", { { "PM-241-BT", "001a7dda7101" }, { "PM241", "001a7dda7102" } }, "001a7dda7102",
            "001a7dda7102", {} },
        { "none paired", { { "D520BT", "001a7dda7102" } }, {}, {}, UserError::phomemoNeedsPairing },
        { "the remembered one does not match", { { "PM-241-BT", "001a7dda7101" }, { "D520BT", "001a7dda7102" } },
            "001a7dda7102", {}, UserError::phomemoNeedsPairing },
        { "the remembered one is gone", { { "PM-241-BT", "001a7dda7101" } }, "001a7dda7109", {},
            UserError::phomemoNeedsPairing },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host = SimClassicHost::installed();
        for (const auto& [name, address] : row.paired)
            host->pair(device(name, address));
        ClassicPrinter printer(PrinterProfile::phomemo241, {});
        std::optional<ClassicPrinter::Reached> reached;
        // A failed choice must throw before any SDP query: the error branch checks that no device
        // was queried.
        const auto error = thrownUserError(
            [&] { reached = printer.connect(row.saved ? std::optional(idOf(*row.saved)) : std::nullopt); });
        // disconnect is called on every row, including failed ones, and must be harmless in both
        // cases.
        printer.disconnect();
        if (row.error) {
            EXPECT_TRUE(sameError(error, *row.error)) << (error ? error->description() : "no error");
            for (const auto& paired : host->devices)
                EXPECT_EQ(paired->queries(), 0);
            continue;
        }
        ASSERT_FALSE(error) << error->description();
        EXPECT_EQ(reached->id, idOf(*row.reached));
        EXPECT_EQ(reached->name, row.reached == std::string("001a7dda7101") ? "PM-241-BT" : "PM241");
    }
}

TEST_F(ClassicPrinterTest, TheNameFilterTestsTheBeginningOfTheNameOnly)
{
    host->pair(device("Phomemo D520", "001a7dda7101"));
    host->pair(device("d520x", "001a7dda7102"));
    host->pair(device("D520-BT-ABC", "001a7dda7103"));
    auto namesOf = [](const std::vector<NearbyDevice>& devices) {
        std::vector<std::string> names;
        for (const NearbyDevice& device : devices)
            names.push_back(device.name);
        return names;
    };
    // The filter matches only the start of a name and ignores case. So "Phomemo D520" is left out
    // under "D520", and the byte-value sort puts "D520-BT-ABC" before "d520x".
    EXPECT_EQ(namesOf(ClassicPrinter(PrinterProfile::phomemo520, { "D520" }).pairedPrinters()),
        (std::vector<std::string> { "D520-BT-ABC", "d520x" }));
    EXPECT_EQ(namesOf(ClassicPrinter(PrinterProfile::phomemo520, { "phomemo" }).pairedPrinters()),
        (std::vector<std::string> { "Phomemo D520" }));
    // With no filter, the profile's own rule applies, and it accepts only one of the three names.
    EXPECT_EQ(namesOf(ClassicPrinter(PrinterProfile::phomemo520, {}).pairedPrinters()),
        (std::vector<std::string> { "D520-BT-ABC" }));
}

TEST_F(ClassicPrinterTest, DevicesWithoutTwelveAddressDigitsAreNeverUsed)
{
    // Ten digits, fourteen digits and an empty address are all rejected: only exactly twelve hex
    // digits make an id.
    host->pair(device("PM-241-BT", "00:1A:7D:DA:71"));
    host->pair(device("PM-241-BT", "00-1a-7d-da-71-13-99"));
    host->pair(device("PM-241-BT", ""));
    ClassicPrinter printer(PrinterProfile::phomemo241, {});
    EXPECT_TRUE(printer.pairedPrinters().empty());
    EXPECT_TRUE(sameError(thrownUserError([&] { printer.connect(std::nullopt); }), UserError::phomemoNeedsPairing));
    // The same printer object sees a device paired later, so the paired list is read again on each
    // connect.
    host->pair(device("PM-241-BT", "00-1a-7d-da-71-13"));
    EXPECT_EQ(printer.connect(std::nullopt).id, idOf("001a7dda7113"));
    printer.disconnect();
}

TEST_F(ClassicPrinterTest, BluetoothMustBeAllowedPresentAndOn)
{
    struct Row {
        bool denied;
        SimClassicHost::Power power;
        const UserError& error;
    };
    // Each row sets one fault on the host. Both listing and connecting must throw that row's
    // error, and no SDP query may be made.
    const Row rows[] = {
        { true, SimClassicHost::Power::on, UserError::bluetoothDenied },
        { false, SimClassicHost::Power::noController, UserError::bluetoothNotReady },
        { false, SimClassicHost::Power::off, UserError::bluetoothOff },
    };
    host->pair(device("PM-241-BT", "001a7dda7101"));
    ClassicPrinter printer(PrinterProfile::phomemo241, {});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.title);
        // Denial is tested with the power on, so the error comes from the permission check alone.
        host->denied = row.denied;
        host->power = row.power;
        EXPECT_TRUE(sameError(thrownUserError([&] { printer.pairedPrinters(); }), row.error));
        EXPECT_TRUE(sameError(thrownUserError([&] { printer.connect(std::nullopt); }), row.error));
    }
    EXPECT_EQ(host->devices[0]->queries(), 0);
    // With no host installed at all, listing reports that Bluetooth is not ready.
    ClassicHost::install(nullptr);
    EXPECT_TRUE(sameError(thrownUserError([] { ClassicPrinter(PrinterProfile::phomemo241, {}).pairedPrinters(); }),
        UserError::bluetoothNotReady));
}

TEST_F(ClassicPrinterTest, AFailedConnectionClosesWhatItOpened)
{
    struct Row {
        const char* what;
        std::function<void(SimClassicDevice::Setup&)> change;
        UserError error;
        bool channelOpened;
    };
    // Each row breaks one step of the connection. Every failure must close the connection exactly
    // once and leave no channel open.
    const Row rows[] = {
        { "query does not start", [](auto& s) { s.queryStart = -5; }, UserError::noResponse.withDetails("SDP -5"),
            false },
        { "query fails", [](auto& s) { s.queryResult = 4; }, UserError::noResponse, false },
        { "query never ends", [](auto& s) { s.queryResult.reset(); }, UserError::noResponse, false },
        { "no serial port", [](auto& s) { s.serialPort = false; }, UserError::phomemoNoSerialPort, false },
        { "channel does not open", [](auto& s) { s.openStatus = 7; }, UserError::noResponse.withDetails("RFCOMM 7"),
            false },
        { "MTU 0", [](auto& s) { s.mtu = 0; }, UserError::noResponse, true },
        { "cover open", [](auto& s) { s.printer->behaviour.coverOpen = true; }, UserError::phomemoCoverOpen, true },
        { "hangs up during the handshake", [](auto& s) { s.printer->behaviour.hangUpAfter = 0; },
            UserError::interrupted, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host = SimClassicHost::installed();
        SimClassicDevice::Setup setup = device("PM-241-BT", "001a7dda7101");
        row.change(setup);
        const auto paired = host->pair(setup);
        ClassicPrinter printer(PrinterProfile::phomemo241, {});
        const auto error = thrownUserError([&] { printer.connect(std::nullopt); });
        EXPECT_TRUE(sameError(error, row.error)) << (error ? error->description() : "no error");
        EXPECT_EQ(paired->connectionsClosed(), 1);
        EXPECT_FALSE(paired->channelOpen());
        EXPECT_EQ(paired->channel() != nullptr, row.channelOpened);
        if (row.channelOpened) {
            EXPECT_TRUE(paired->channel()->closedByHost());
        }
        printer.disconnect();
        // Because the failed connect already cleaned up, the following disconnect must not close
        // the connection again.
        EXPECT_EQ(paired->connectionsClosed(), 1) << "disconnect after a failed connect closes nothing more";
    }
}

TEST_F(ClassicPrinterTest, FramedHandshakeLearnsTheRasterModeAndLogsWhatItHeard)
{
    const auto paired = host->pair(device("PM-241-BT", "001a7dda7101", [](auto& b) { b.serial = "Q241X0001"; }));
    ClassicPrinter printer(PrinterProfile::phomemo241, {});
    testing::internal::CaptureStderr();
    // The saved id is passed here, so this connect is chosen by id and not by name.
    const ClassicPrinter::Reached reached = printer.connect(idOf("001a7dda7101"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reached.name, "PM-241-BT");
    // The printer answers raster mode 3, yet the log reports BITMAP mode 4. The mode used follows
    // the serial too, not only the answer.
    EXPECT_TRUE(printer.segmented());
    EXPECT_TRUE(paired->channelOpen());
    // An acknowledged hello means the link is framed; the query that follows goes out framed.
    EXPECT_EQ(paired->channel()->writes(), (std::vector<std::size_t> { 16, 55 })) << "hello, then the framed query";
    for (const char* line : {
             "] Phomemo experimental RFCOMM connected, MTU 1011\n",
             "] Phomemo framed link, BITMAP mode 4, firmware V2.1\n",
             "] Phomemo serial Q241X0001, raster mode answer 3, cover CLOSE\n",
             "] Phomemo said: [ok]SSSGETSN:Q241X0001 / [ok]SSSGETBMAPMODE:3 / SSSGETVERSION:V2.1 / "
             "SSSGETCAP:CLOSE / \n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    printer.disconnect();
    EXPECT_FALSE(paired->channelOpen());
    EXPECT_EQ(paired->connectionsClosed(), 1);
}

TEST_F(ClassicPrinterTest, APrinterThatNeverAcknowledgesIsDrivenUnframed)
{
    const auto paired = host->pair(device("PM-241-BT", "001a7dda7101", [](auto& b) { b.framed = false; }));
    ClassicPrinter printer(PrinterProfile::phomemo241, {});
    testing::internal::CaptureStderr();
    printer.connect(std::nullopt);
    const std::string log = testing::internal::GetCapturedStderr();
    // When the hello gets no acknowledgement, the second write is a retry that the printer does
    // answer, and the query then goes unframed.
    EXPECT_EQ(paired->channel()->writes(), (std::vector<std::size_t> { 16, 12, 49 }))
        << "hello, the retry the printer answers, then the query unframed";
    EXPECT_NE(log.find("] Phomemo unframed link, BITMAP mode 3, firmware V2.1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Phomemo serial P241A0001, raster mode answer 3, cover CLOSE\n"), std::string::npos) << log;
    printer.disconnect();
}

TEST_F(ClassicPrinterTest, ASilentPrinterIsWaitedOutNotFailed)
{
    const auto paired = host->pair(device("D520BT", "001a7dda7101", [](auto& b) {
        b.framed = false;
        b.silent = true;
    }));
    ClassicPrinter printer(PrinterProfile::phomemo520, {});
    testing::internal::CaptureStderr();
    printer.connect(std::nullopt);
    const std::string log = testing::internal::GetCapturedStderr();
    // This profile is segmented whatever the printer says, so a printer that never answers still
    // connects in mode 4.
    EXPECT_TRUE(printer.segmented()) << "the D520 needs segments whatever it says";
    EXPECT_EQ(paired->channel()->writes(), (std::vector<std::size_t> { 16, 12, 49 }));
    // Each unanswered query is logged as "no answer" and not treated as a failure.
    for (const char* line : { "] Phomemo unframed link, BITMAP mode 4\n",
             "] Phomemo serial no answer, raster mode answer no answer, cover no answer\n",
             "] Phomemo said: nothing\n" })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    printer.disconnect();
}

TEST_F(ClassicPrinterTest, SegmentedFollowsTheModelTheModeAnswerAndTheSerial)
{
    struct Row {
        PrinterProfile profile;
        const char* name;
        const char* serial;
        const char* mode;
        bool segmented;
    };
    // Each row gives the profile, the device name, the serial and mode answer the printer gives,
    // and the segmented value expected. Mode answer 4 always gives segmented, and the second
    // profile is segmented even with serial P241A0001. With answer 3, the serial decides.
    const Row rows[] = {
        { PrinterProfile::phomemo241, "PM-241-BT", "P241A0001", "3", false },
        { PrinterProfile::phomemo241, "PM-241-BT", "Q241X0001", "3", true },
        { PrinterProfile::phomemo241, "PM-241-BT", "Q185B0002", "3", true },
        { PrinterProfile::phomemo241, "PM-241-BT", "Q186B0002", "3", false },
        { PrinterProfile::phomemo241, "PM-241-BT", "P241A0001", "4", true },
        { PrinterProfile::phomemo520, "D520BT", "P241A0001", "3", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.serial) + " " + row.mode);
        host = SimClassicHost::installed();
        host->pair(device(row.name, "001a7dda7101", [&row](auto& b) {
            b.serial = row.serial;
            b.rasterMode = row.mode;
        }));
        ClassicPrinter printer(row.profile, {});
        printer.connect(std::nullopt);
        EXPECT_EQ(printer.segmented(), row.segmented);
        printer.disconnect();
        // The answer learned during the handshake outlives the link.
        EXPECT_EQ(printer.segmented(), row.segmented) << "kept after disconnect";
    }
}

} // namespace
} // namespace dotwren
