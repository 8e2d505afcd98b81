/*
 * Tests how BLEPrinter::connect reaches a printer on the simulated radio that SimBleTest provides.
 * It tries a remembered ID first, then a matching device already connected to the system, then a
 * scan for the name prefixes it was given. Each device gets up to three connect attempts, and each
 * failed attempt is cancelled, while pairing errors end the attempts at once. The tests also check
 * which UserError a failure becomes and which characteristics are used for writing and
 * notifications. The radio counts connect attempts, cancels, scan starts and writes, and the tests
 * check those counts.
 */
#include "links/ble/BLEPrinter.h"
#include "tests/support/SimBleTest.h"

namespace dotwren::test {
namespace {

using BLEPrinterConnectTest = SimBleTest;

// The error an operation threw; fails the test when it threw none.
template <typename Operation> UserError failureOf(Operation operation)
{
    // Only a UserError is caught; any other exception propagates out of the test.
    try {
        operation();
    } catch (const UserError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    // After the failure is recorded, an empty error lets the caller keep running.
    return UserError("", "", Recovery::none);
}

// A remembered device is known to the system but does not advertise, so a scan cannot find it and
// only its ID reaches it.
SimBleDevice remembered(SimBleDevice device)
{
    device.known = true;
    device.advertising = false;
    return device;
}

TEST_F(BLEPrinterConnectTest, TriesTheRememberedPrinterWhateverItsName)
{
    const Uuid id = radio->addDevice(remembered(munbyn("Kitchen printer")));
    SimBleDevice nameless = remembered(munbyn());
    nameless.name.reset();
    const Uuid namelessID = radio->addDevice(nameless);
    // The name filter does not apply to a remembered ID, which is why the kitchen printer
    // connects.
    BLEPrinter printer({ "ITPP130B" });

    const auto reached = printer.connect(id);
    EXPECT_EQ(reached.id, id);
    EXPECT_EQ(reached.name, "Kitchen printer");
    printer.disconnect();
    // A device with no name is reported under the name printer.
    EXPECT_EQ(printer.connect(namelessID).name, "printer");
    EXPECT_EQ(radio->scanStarts(), 0);
}

// A system-connected device whose name does not match, such as the headphones, is never tried. A
// matching connected device is chosen over the advertising one without any scan.
TEST_F(BLEPrinterConnectTest, TriesAMatchingPrinterConnectedToTheSystemBeforeSearching)
{
    SimBleDevice other = munbyn("Headphones");
    other.connectedToSystem = true;
    const Uuid otherID = radio->addDevice(other);
    SimBleDevice connected = munbyn("ITPP130B-CONN");
    connected.connectedToSystem = true;
    connected.advertising = false;
    const Uuid connectedID = radio->addDevice(connected);
    radio->addDevice(munbyn("ITPP130B-NEAR"));
    BLEPrinter printer({ "ITPP130B" });

    const auto reached = printer.connect(std::nullopt);

    EXPECT_EQ(reached.id, connectedID);
    EXPECT_EQ(reached.name, "ITPP130B-CONN");
    EXPECT_EQ(radio->connectAttempts(otherID), 0);
    EXPECT_EQ(radio->scanStarts(), 0);
}

TEST_F(BLEPrinterConnectTest, SearchesForTheFirstMatchingPrinter)
{
    const Uuid phone = radio->addDevice(munbyn("Phone", -30));
    SimBleDevice device = munbyn("ITPP130B-LE");
    // The reported name is the one passed to munbyn that matches the filter, not the Printer set
    // on name.
    device.name = "Printer";
    const Uuid id = radio->addDevice(device);
    BLEPrinter printer({ "ITPP130B" });

    const auto reached = printer.connect(std::nullopt);

    EXPECT_EQ(reached.id, id);
    EXPECT_EQ(reached.name, "ITPP130B-LE");
    // The phone's stronger signal does not matter, because its name does not match.
    EXPECT_EQ(radio->connectAttempts(phone), 0);
    EXPECT_TRUE(radio->isConnected(id));
    // The scan stops once a printer has connected.
    EXPECT_FALSE(radio->isScanning());
}

TEST_F(BLEPrinterConnectTest, FindsAPrinterThatIsSwitchedOnDuringTheSearch)
{
    // Seconds to search, and the printer comes on only once the search has begun.
    setTimeScale(0.2);
    BLEPrinter printer({ "ITPP130B" });
    // The printer appears only after scanning starts, and its default name is the one checked
    // below.
    radio->atNextScanStart([this] { radio->addDevice(munbyn()); });

    const auto reached = printer.connect(std::nullopt);

    EXPECT_EQ(reached.name, "ITPP130B-5C2E");
}

TEST_F(BLEPrinterConnectTest, ErrorsAfterAFailedSearch)
{
    struct Row {
        const char* what;
        SimBleDevice rememberedDevice;
        std::optional<std::string> paired;
        UserError expected;
    };
    SimBleDevice battery = remembered(munbyn());
    battery.services = SimBleDevice::batteryOnlyServices();
    SimBleDevice silent = remembered(munbyn());
    silent.connects = { SimConnect::silent() };
    SimBleDevice refusing = remembered(munbyn());
    refusing.connects = { SimConnect::failing(7, "The specified device has disconnected from us.") };
    const Row rows[] = {
        { "not a printer", battery, std::nullopt, UserError::notAPrinter },
        { "no response", silent, std::nullopt, UserError::printerNotFound },
        { "platform error", refusing, std::nullopt, UserError::printerNotFound },
        { "not a printer, paired", battery, "ITPP130B-PAIRED", UserError::pairedInSettings("ITPP130B-PAIRED") },
        { "no response, paired", silent, "ITPP130B-PAIRED", UserError::pairedInSettings("ITPP130B-PAIRED") },
    };
    for (const Row& row : rows) {
        SimBleDevice device = row.rememberedDevice;
        // Each row gets a fresh ID, so a device left from an earlier row cannot answer.
        device.id = Uuid::random();
        const Uuid id = radio->addDevice(device);
        // If the system has a device paired under this name, any failure becomes pairedInSettings
        // naming it.
        radio->setPairedDeviceNames({ row.paired });
        BLEPrinter printer({ "ITPP130B" });

        const UserError error = failureOf([&] { printer.connect(id, 1); });

        EXPECT_EQ(error.title, row.expected.title) << row.what;
        EXPECT_EQ(error.message, row.expected.message) << row.what;
        EXPECT_EQ(error.details, std::nullopt) << row.what;
        // Every row makes three connect attempts before the error, and no scan is left running.
        EXPECT_EQ(radio->connectAttempts(id), 3) << row.what;
        EXPECT_FALSE(radio->isScanning()) << row.what;
    }
}

TEST_F(BLEPrinterConnectTest, PairingErrorsEndTheAttemptsAtOnce)
{
    // Platform codes 14 and 15 end the attempts at once. The name shown is the paired one when the
    // system has it, otherwise the filter's prefix.
    const std::tuple<int, std::optional<std::string>, std::string> rows[] = {
        { 14, std::nullopt, "ITPP130B" },
        { 15, std::nullopt, "ITPP130B" },
        { 14, "itpp130b-7f", "itpp130b-7f" },
    };
    for (const auto& [code, paired, shownName] : rows) {
        SimBleDevice device = munbyn();
        device.connects = { SimConnect::failing(code, "Peer removed pairing information") };
        const Uuid id = radio->addDevice(device);
        radio->setPairedDeviceNames({ paired });
        BLEPrinter printer({ "ITPP130B" });

        const UserError error = failureOf([&] { printer.connect(std::nullopt); });

        const UserError expected = UserError::pairedInSettings(shownName);
        EXPECT_EQ(error.message, expected.message) << code;
        EXPECT_EQ(error.recovery, Recovery::openBluetoothSettings);
        EXPECT_EQ(error.details, "Peer removed pairing information");
        // There is a single attempt, and it is cancelled.
        EXPECT_EQ(radio->connectAttempts(id), 1) << code;
        EXPECT_EQ(radio->cancels(id), 1) << code;
        // The device stops advertising so that the next row's search cannot find it.
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterConnectTest, RetriesAConnectionThatFails)
{
    struct Row {
        const char* what;
        std::vector<SimConnect> connects;
        int attempts;
        std::optional<UserError> expected;
    };
    const SimConnect silent = SimConnect::silent();
    const SimConnect otherError = SimConnect::failing(7, "Connection failed.");
    const SimConnect noError = SimConnect::failingWithoutError();
    // Every failed attempt is cancelled, and after three the error is noResponse, which carries
    // the platform's message when there is one. An answer on the second attempt stops at two.
    const Row rows[] = {
        { "silent", { silent }, 3, UserError::noResponse },
        { "platform error", { otherError }, 3, UserError::noResponse.withDetails("Connection failed.") },
        { "failure without an error", { noError }, 3, UserError::noResponse },
        { "answers at the third attempt", { silent, otherError, SimConnect::answer() }, 3, std::nullopt },
        { "answers at the second attempt", { silent, SimConnect::answer() }, 2, std::nullopt },
    };
    for (const Row& row : rows) {
        SimBleDevice device = munbyn();
        device.connects = row.connects;
        const Uuid id = radio->addDevice(device);
        BLEPrinter printer({ "ITPP130B" });

        if (row.expected) {
            const UserError error = failureOf([&] { printer.connect(std::nullopt); });
            EXPECT_EQ(error.title, row.expected->title) << row.what;
            EXPECT_EQ(error.details, row.expected->details) << row.what;
            EXPECT_EQ(radio->cancels(id), 3) << row.what;
        } else {
            EXPECT_EQ(printer.connect(std::nullopt).id, id) << row.what;
            EXPECT_TRUE(radio->isConnected(id)) << row.what;
        }
        EXPECT_EQ(radio->connectAttempts(id), row.attempts) << row.what;
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterConnectTest, ADeviceWithoutAPrintChannelIsNotAPrinter)
{
    // These are four ways a device fails to look like a printer: only battery services, no answer
    // to discovery, no services at all, and a service with no identifier.
    SimBleDevice battery = munbyn();
    battery.services = SimBleDevice::batteryOnlyServices();
    SimBleDevice mute = munbyn();
    mute.servicesAnswer = false;
    SimBleDevice empty = munbyn();
    empty.services = {};
    SimBleDevice anonymous = munbyn();
    // The characteristic has the write-without-response property bit, but its service has no
    // identifier.
    anonymous.services = { { std::nullopt, { { BleUuid("FFE1"), 0x04 } } } };
    for (const SimBleDevice& device : { battery, mute, empty, anonymous }) {
        const Uuid id = radio->addDevice(device);
        BLEPrinter printer({ "ITPP130B" });

        EXPECT_EQ(failureOf([&] { printer.connect(std::nullopt); }).title, UserError::notAPrinter.title);
        // Every attempt connects and discovers again.
        EXPECT_EQ(radio->connectAttempts(id), 3);
        EXPECT_EQ(radio->cancels(id), 3);
        EXPECT_FALSE(radio->isConnected(id));
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterConnectTest, ChoosesTheCharacteristicsToWriteToAndListenTo)
{
    const BleUuid service = BLEPrinter::serviceUUID();
    const BleUuid write = BLEPrinter::writeUUID();
    const BleUuid notify = BLEPrinter::notifyUUID();
    struct Row {
        const char* what;
        std::vector<SimGattService> services;
        BleUuid writer;
        std::set<BleUuid> listeners;
    };
    // The printer's write UUID wins even when it is only readable (0x02). Otherwise a writable one
    // in the printer's service wins, then any writable one outside the standard services.
    // Notifications are taken from the notify UUID anywhere, or else only from the writer's
    // service.
    const Row rows[] = {
        { "the printer's own", SimBleDevice::munbynServices(), write, { notify } },
        { "the write identifier whatever its properties",
            { { BleUuid("FFE0"), { { BleUuid("FFE1"), 0x04 } } },
                { service, { { BleUuid("AAAA"), 0x04 }, { write, 0x02 } } } },
            write, {} },
        { "a writable one of the printer's service before others",
            { { BleUuid("FFE0"), { { BleUuid("FFE1"), 0x04 } } },
                { service, { { BleUuid("AAAA"), 0x08 }, { BleUuid("BBBB"), 0x10 } } } },
            BleUuid("AAAA"), { BleUuid("BBBB") } },
        { "any writable one outside the standard services",
            { { BleUuid("1800"), { { BleUuid("2A00"), 0x08 } } }, { BleUuid("180F"), { { BleUuid("2A19"), 0x14 } } },
                { BleUuid("FFE0"), { { BleUuid("FFE2"), 0x10 }, { BleUuid("FFE1"), 0x04 } } } },
            BleUuid("FFE1"), { BleUuid("FFE2") } },
        { "the notify identifier in another service",
            { { BleUuid("FFE0"), { { BleUuid("FFE1"), 0x08 } } }, { BleUuid("FFF0"), { { notify, 0x10 } } } },
            BleUuid("FFE1"), { notify } },
        { "no listener in the writer's service",
            { { BleUuid("FFE0"), { { BleUuid("FFE1"), 0x08 } } }, { BleUuid("FFF0"), { { BleUuid("FFF1"), 0x10 } } } },
            BleUuid("FFE1"), {} },
    };
    for (const Row& row : rows) {
        SimBleDevice device = munbyn();
        device.services = row.services;
        device.printer.reset();
        const Uuid id = radio->addDevice(device);
        BLEPrinter printer({ "ITPP130B" });

        printer.connect(std::nullopt);
        // Sending 30 bytes produces a write, which shows the characteristic that was chosen.
        printer.send(BLEPrinter::Bytes(30, 0x41), 180, 0);

        const auto writes = radio->writes(id);
        ASSERT_FALSE(writes.empty()) << row.what;
        EXPECT_EQ(writes.front().characteristic, row.writer) << row.what;
        EXPECT_EQ(radio->notifying(id), row.listeners) << row.what;
        printer.disconnect();
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterConnectTest, LogsTheChannelAndWhatThePrinterSends)
{
    SimBleDevice device = munbyn();
    // The channel's write size is logged together with the characteristic used.
    device.maxWriteWithoutResponse = 182;
    const Uuid id = radio->addDevice(device);
    BLEPrinter printer({ "ITPP130B" });
    testing::internal::CaptureStderr();

    printer.connect(std::nullopt);
    radio->sendFromPrinter(id, { 0x4F, 0x4B });
    // An empty notification is not logged.
    radio->sendFromPrinter(id, {});
    // A round trip through the queue, behind the notifications.
    printer.scan(0);

    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        log.find("] Bluetooth channel: 49535343-8841-43F4-A8D4-ECBE34729BB3, 182 bytes per write\n"), std::string::npos)
        << log;
    // Bytes from the printer are logged in hex, separated by spaces.
    EXPECT_NE(log.find("] From printer: 4F 4B\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("From printer: \n"), std::string::npos) << log;
}

TEST_F(BLEPrinterConnectTest, BluetoothMustBeOn)
{
    // With the radio powered off, connect fails before any attempt or scan.
    radio->setState(BleCentralState::poweredOff);
    const Uuid id = radio->addDevice(remembered(munbyn()));
    BLEPrinter printer({ "ITPP130B" });

    EXPECT_EQ(failureOf([&] { printer.connect(id); }).title, UserError::bluetoothOff.title);
    EXPECT_EQ(radio->connectAttempts(id), 0);
    EXPECT_EQ(radio->scanStarts(), 0);
}

TEST_F(BLEPrinterConnectTest, NothingFoundIsPrinterNotFound)
{
    radio->addDevice(munbyn("Phone"));
    BLEPrinter printer({ "ITPP130B" });

    // A scan that finds only non-matching devices gives printerNotFound and leaves no scan
    // running.
    EXPECT_EQ(failureOf([&] { printer.connect(std::nullopt, 1); }).title, UserError::printerNotFound.title);
    EXPECT_FALSE(radio->isScanning());
}

} // namespace
} // namespace dotwren::test
