/*
 * Runs both Bluetooth transports against a fake BlueZ and checks how each situation turns into a
 * UserError: adapter power states, a bus policy that refuses calls, BlueZ not running, and no
 * system bus at all. bleFailure and classicFailure each build a fresh transport and make one call
 * that reaches the adapter, returning whatever it threw. Tests compare errors by title through
 * titleOf, so a missing error compares as plain text. Each BluezWorld lasts for one test, and
 * changes made through world.fake() are seen by transports built after them.
 */
#include "links/ble/BLEPrinter.h"
#include "links/ble/BlePlatform.h"
#include "links/classic/ClassicPrinter.h"

#include "core/base/FileBytes.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// What each transport makes of the adapter: a search for the one, the paired list for the other.
std::optional<UserError> bleFailure()
{
    // scan(0) is used only for the error it throws; what it finds does not matter here.
    BLEPrinter transport({ "ITPP130B" });
    return thrownUserError([&] { transport.scan(0); });
}

std::optional<UserError> classicFailure()
{
    ClassicPrinter transport(PrinterProfile::phomemo241, {});
    return thrownUserError([&] { transport.pairedPrinters(); });
}

// Turning a missing error into the text "no error" lets EXPECT_EQ show both sides readably when
// only one of them threw.
std::string titleOf(const std::optional<UserError>& error) { return error ? error->title : "no error"; }

TEST(BluezAdapterTest, AdapterStatesBecomeTheTransportsErrors)
{
    struct Row {
        bool present;
        bool powered;
        std::string powerState;
        std::optional<UserError> ble;
        std::optional<UserError> classic;
    };
    // The two transports disagree in two cases. For an adapter that is powering up, BLE says not
    // ready while classic says off. With no adapter, BLE says unsupported while classic says not
    // ready.
    const Row rows[] = {
        { true, true, "on", std::nullopt, std::nullopt },
        { true, false, "off", UserError::bluetoothOff, UserError::bluetoothOff },
        { true, false, "off-blocked", UserError::bluetoothOff, UserError::bluetoothOff },
        { true, false, "off-enabling", UserError::bluetoothNotReady, UserError::bluetoothOff },
        // BlueZ runs, without an adapter: a USB cable is the way.
        { false, false, "", UserError::bluetoothUnsupported, UserError::bluetoothNotReady },
    };
    BluezWorld world(FakeBluez::Setup {});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.present ? row.powerState : "no adapter");
        // One world serves every row. The adapter is changed in place, and new transports are
        // built after each change.
        world.fake().setAdapter(row.present, row.powered, row.powerState);
        const auto ble = bleFailure();
        const auto classic = classicFailure();
        EXPECT_EQ(titleOf(ble), titleOf(row.ble));
        EXPECT_EQ(titleOf(classic), titleOf(row.classic));
    }
}

TEST(BluezAdapterTest, AnOpenCentralFollowsThePowerSwitch)
{
    BluezWorld world(FakeBluez::Setup {});
    BLEPrinter transport({ "ITPP130B" });
    std::vector<BleCentralState> states;
    transport.setOnStateChange([&](BleCentralState state) { states.push_back(state); });
    // The first callback reports the state found when the central opened. Waiting for it keeps
    // that report from being mistaken for a later switch.
    ASSERT_TRUE(processUntil([&] { return !states.empty(); }));

    world.fake().setAdapter(true, false, "off");
    EXPECT_TRUE(processUntil([&] { return states.back() == BleCentralState::poweredOff; }));
    world.fake().setAdapter(true, true, "on");
    EXPECT_TRUE(processUntil([&] { return states.back() == BleCentralState::poweredOn; }));
    // front is checked after the switch off and on, so it shows the first report was the powered
    // state found at opening and not one of the changes.
    EXPECT_EQ(states.front(), BleCentralState::poweredOn);
}

TEST(BluezAdapterTest, PairedDevicesComeInTheSystemsOrder)
{
    FakeBluez::Setup setup;
    FakeBluez::PairedDevice second;
    second.name = "ITPP130B-5C2E";
    second.address = "00:1A:7D:DA:71:20";
    FakeBluez::PairedDevice first;
    first.address = "00:1A:7D:DA:71:10";
    // The devices are given in the reverse of the expected order, so the order checked below comes
    // from the fake system and not from this vector. The device called first keeps its default
    // name.
    setup.paired = { second, first };
    BluezWorld world(setup);

    const std::vector<std::optional<std::string>> expected { "PM-241-BT", "ITPP130B-5C2E" };
    EXPECT_EQ(blePlatform()->pairedDeviceNames(), expected);
    // The transport built for one name reports the paired device that carries that name, not the
    // other paired device.
    EXPECT_EQ(BLEPrinter({ "ITPP130B" }).pairedInSettings(), "ITPP130B-5C2E");
    EXPECT_TRUE(BLEPrinter::isAuthorized());
}

TEST(BluezAdapterTest, TheBusRefusingUsIsBluetoothDenied)
{
    // The bus policy refuses calls to BlueZ. Both transports and the isDenied query must report
    // that as denied.
    BluezWorld world(FakeBluez::Setup {}, PrivateBus::Policy::bluezDenied);

    EXPECT_TRUE(BLEPrinter::isDenied());
    EXPECT_EQ(titleOf(bleFailure()), UserError::bluetoothDenied.title);
    EXPECT_EQ(titleOf(classicFailure()), UserError::bluetoothDenied.title);
}

// Nobody owns org.bluez: each transport says at once that Bluetooth is not running, which starting the
// service mends, not a USB cable.
TEST(BluezAdapterTest, WithoutBluezEachTransportSaysBluetoothIsNotRunning)
{
    // nullopt builds the world with no fake BlueZ.
    BluezWorld world(std::nullopt);

    EXPECT_FALSE(BLEPrinter::isAuthorized());
    EXPECT_FALSE(BLEPrinter::isDenied());
    for (const std::optional<UserError>& failure : { bleFailure(), classicFailure() }) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->title, UserError::bluetoothNotRunning.title);
        EXPECT_EQ(failure->message, UserError::bluetoothNotRunning.message);
    }
    // With BlueZ absent, the paired list comes back empty rather than throwing.
    EXPECT_TRUE(blePlatform()->pairedDeviceNames().empty());
}

// A call on a bus that is not there is never answered: each must give up instead of waiting for it.
TEST(BluezAdapterTest, WithoutASystemBusEveryPrinterFailsWithOneErrorLine)
{
    const std::string document = makeTempDir("nobus") + "/label.pdf";
    writeFileBytes(document, labelPdf(1));
    // The system bus address points at a path in a fresh empty folder, so the program started
    // below finds no bus there.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + makeTempDir("nobus") + "/nothing").c_str(), 1);

    for (const std::string profile : { "munbyn-itpp130b", "phomemo-pm241bt", "phomemo-d520bt" }) {
        SCOPED_TRACE(profile);
        const ProgramRun run = runProgram(DOTWREN_BINARY, { "print", document, "--profile", profile }, 30000);

        EXPECT_EQ(run.status, 1);
        // No system bus is no BlueZ: said at once.
        EXPECT_NE(run.err.find("Error: " + UserError::bluetoothNotRunning.errorDescription()), std::string::npos)
            << run.err;
        std::size_t errors = 0;
        // Each search resumes one character past the last hit, so every occurrence of "Error: " is
        // counted. A count of exactly one means the failure is reported once and no later step
        // adds a second error.
        for (std::size_t at = run.err.find("Error: "); at != std::string::npos; at = run.err.find("Error: ", at + 1))
            ++errors;
        EXPECT_EQ(errors, 1u) << run.err;
    }
}

} // namespace
} // namespace dotwren::test
