#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/settings/PrinterProfile.h"
#include "links/base/TimeScale.h"
#include "links/ble/BLEPrinter.h"
#include "links/classic/ClassicPrinter.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/DeviceIds.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PhomemoTestJob.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleJob.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace dotwren::test {
namespace {

FakeBluez::Setup printers()
{
    FakeBluez::Setup setup;
    setup.le = { FakeBluez::LeDevice() };
    setup.paired = { FakeBluez::PairedDevice() };
    return setup;
}

// A file holding a one-label PDF, for the programs to print.
std::string oneLabelDocument()
{
    const std::string path = makeTempDir("jobs") + "/label.pdf";
    writeFileBytes(path, labelPdf(1));
    return path;
}

// How many labels each simulated printer has printed whole.
std::size_t leLabels(BluezWorld& world, const FakeBluez::LeDevice& device, const MonoBitmap& label)
{
    return world.fake().sync([&] {
        const auto labels = device.printer->labels();
        return std::size_t(std::count_if(labels.begin(), labels.end(),
            [&](const auto& printed) { return printed.bitmap == label && device.printer->problems().empty(); }));
    });
}

std::size_t phomemoLabels(BluezWorld& world, const FakeBluez::PairedDevice& device, const MonoBitmap& label)
{
    return world.fake().sync([&] {
        const auto labels = device.printer->labels();
        return std::size_t(std::count_if(labels.begin(), labels.end(), [&](const auto& printed) {
            return printed.bitmap(label.width) == label && device.printer->problems().empty();
        }));
    });
}

// One job from connection to disconnection, as the pipeline runs it.
void printLe(const FakeBluez::LeDevice& device, const MonoBitmap& label)
{
    BLEPrinter transport({ "ITPP130B" });
    transport.connect(idOf(device.address));
    transport.send(sampleTsplJob(label), 180, 0);
    transport.disconnect();
}

void printPhomemo(const MonoBitmap& label)
{
    ClassicPrinter transport(PrinterProfile::phomemo241, {});
    transport.connect(std::nullopt);
    transport.send(phomemoTestJob(label, transport.segmented()));
    transport.disconnect();
}

// BlueZ keeps a link up for two seconds after Disconnect: the next job must not ride on it.
TEST(BluezJobsTest, JobsBackToBackEachArriveWhole)
{
    const FakeBluez::Setup setup = printers();
    BluezWorld world(setup);
    const MonoBitmap munbynLabel = sampleLabel(800, 600);
    const MonoBitmap phomemoLabel = sampleLabel(384, 400);
    struct Row {
        const char* printer;
        std::function<void()> job;
        std::function<std::size_t()> printed;
    };
    const Row rows[] = {
        { "MUNBYN", [&] { printLe(setup.le[0], munbynLabel); },
            [&] { return leLabels(world, setup.le[0], munbynLabel); } },
        { "Phomemo", [&] { printPhomemo(phomemoLabel); },
            [&] { return phomemoLabels(world, setup.paired[0], phomemoLabel); } },
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.printer);
        for (int job = 0; job < 2; ++job) {
            const auto thrown = thrownUserError(row.job);
            EXPECT_EQ(thrown ? thrown->title : "no error", "no error");
            std::this_thread::sleep_for(scaled(0.2));
        }
        EXPECT_TRUE(processUntil([&] { return row.printed() == 2; }));
    }
}

TEST(BluezJobsTest, JobsOfTwoProgramsInARowEachArriveWhole)
{
    FakeBluez::Setup setup = printers();
    setup.le[0].linkBytesPerSecond = 400000;
    BluezWorld world(setup);
    // The programs run at the real pace, and so does BlueZ's disconnect timer.
    setTimeScale(1);
    const std::string document = oneLabelDocument();

    for (const std::string profile : { "munbyn-itpp130b", "phomemo-pm241bt" }) {
        SCOPED_TRACE(profile);
        for (int job = 0; job < 2; ++job) {
            const ProgramRun run = runDotwren({ "print", document, "--profile", profile });
            EXPECT_EQ(run.status, 0) << run.err;
        }
    }
    world.fake().sync([&] {
        EXPECT_EQ(setup.le[0].printer->labels().size(), 2u);
        EXPECT_EQ(setup.paired[0].printer->labels().size(), 2u);
    });
}

// A failed print still closes its link and waits for BlueZ to take it down before the program ends,
// so that the next program's print does not ride on the dying link.
TEST(BluezJobsTest, APrintAfterAFailedOneOfAnotherProgramArrivesWhole)
{
    FakeBluez::Setup setup = printers();
    setup.le[0].stopReadingAfterBytes = 1000;
    const auto printer = setup.le[0].printer;
    BluezWorld world(setup);
    setTimeScale(1);
    const std::string document = oneLabelDocument();
    const std::vector<std::string> print = { "print", document, "--profile", "munbyn-itpp130b", "--label", "30x20" };

    const ProgramRun failed = runDotwren(print);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_TRUE(processUntil([&] { return world.fake().count("Disconnect") == 1; }));
    const ProgramRun next = runDotwren(print);

    EXPECT_EQ(next.status, 0) << next.err;
    world.fake().sync([&] {
        EXPECT_EQ(printer->labels().size(), 1u);
        EXPECT_TRUE(printer->problems().empty());
    });
}

TEST(BluezJobsTest, AnInterruptedPrintClosesItsLinkBeforeTheProgramEnds)
{
    FakeBluez::Setup setup = printers();
    setup.le[0].linkBytesPerSecond = 10000;
    BluezWorld world(setup);
    setTimeScale(1);
    const std::string document = oneLabelDocument();
    ServeProcess print(DOTWREN_BINARY, { "print", document, "--profile", "munbyn-itpp130b" });
    ASSERT_TRUE(processUntil([&] { return world.fake().socketBytes() > 0; }, std::chrono::seconds(30)));

    print.terminate();

    EXPECT_FALSE(world.fake().connected(setup.le[0].address)) << print.log();
    EXPECT_EQ(world.fake().count("Disconnect"), 1u);
    EXPECT_NE(print.log().find("Error: Printing cancelled"), std::string::npos) << print.log();
}

// While no link is up there is no label to stop: a signal during the search, or while BlueZ is still
// connecting, ends the command at once, and a connection in flight is closed first. Runs the command
// until the fake has had the call named, then stops it.
void stopOnceCalled(const std::string& command, bool advertising, const std::string& call)
{
    FakeBluez::Setup setup = printers();
    setup.le[0].advertising = advertising;
    setup.le[0].connectSeconds = 60;
    BluezWorld world(setup);
    setTimeScale(1);
    std::vector<std::string> args { command, "--profile", "munbyn-itpp130b" };
    if (command == "print")
        args.push_back(oneLabelDocument());
    ServeProcess running(DOTWREN_BINARY, args);
    ASSERT_TRUE(processUntil([&] { return world.fake().count(call) > 0; }, std::chrono::seconds(30)));

    running.terminate();

    const std::string stopped = command == "scan" ? "Error: Search stopped\n" : "Error: Printing cancelled";
    EXPECT_NE(running.log().find(stopped), std::string::npos) << running.log();
    EXPECT_EQ(running.log().find("Printer not found"), std::string::npos) << running.log();
    EXPECT_FALSE(world.fake().connected(setup.le[0].address));
    // A connection in flight was called off before the program ended.
    EXPECT_EQ(world.fake().count("Disconnect"), world.fake().count("Connect"));
}

TEST(BluezJobsTest, AStopDuringTheSearchEndsThePrintAtOnce) { stopOnceCalled("print", false, "StartDiscovery"); }

TEST(BluezJobsTest, AStopDuringTheSearchEndsTheScanAtOnce) { stopOnceCalled("scan", true, "StartDiscovery"); }

TEST(BluezJobsTest, AStopWhileBluezIsConnectingEndsTheCommandAtOnceAndCallsTheConnectionOff)
{
    stopOnceCalled("print", true, "Connect");
}

// A stop while BlueZ opens the Phomemo's serial port ends the print at once, without waiting for
// ConnectProfile's answer, which would otherwise end in a time-out: "didn't respond".
TEST(BluezJobsTest, AStopWhileBluezOpensTheSerialPortEndsThePrintAtOnce)
{
    FakeBluez::Setup setup = printers();
    setup.paired[0].connectSeconds = 60;
    BluezWorld world(setup);
    setTimeScale(1);
    ServeProcess print(DOTWREN_BINARY, { "print", oneLabelDocument(), "--profile", "phomemo-pm241bt" });
    ASSERT_TRUE(processUntil([&] { return world.fake().count("ConnectProfile") > 0; }, std::chrono::seconds(30)))
        << print.log();

    print.terminate();

    EXPECT_NE(print.log().find("Error: Printing cancelled"), std::string::npos) << print.log();
    EXPECT_EQ(print.log().find("ConnectProfile failed"), std::string::npos) << print.log();
    EXPECT_EQ(world.fake().count("Disconnect"), 1u);
}

// bluetoothd restarting while a Connect waits for its link: the daemon that left never answers it, so
// the job looks again on the new daemon, however late that comes and whether it knows the device it
// was asked to connect or must discover it first, and prints.
void printAcrossRestart(FakeBluez::Restart how)
{
    FakeBluez::Setup setup = printers();
    setup.le[0].connectSeconds = 1;
    BluezWorld world(setup);
    setTimeScale(1);
    ServeProcess print(DOTWREN_BINARY, { "print", oneLabelDocument(), "--profile", "munbyn-itpp130b" });
    ASSERT_TRUE(processUntil([&] { return world.fake().count("Connect") > 0; }, std::chrono::seconds(30)))
        << print.log();

    world.fake().restart(how);

    ASSERT_EQ(print.waitForExit(), 0) << print.log();
    EXPECT_NE(print.log().find("Done: 1 page(s)"), std::string::npos) << print.log();
    world.fake().sync([&] { EXPECT_EQ(setup.le[0].printer->labels().size(), 1u); });
    EXPECT_EQ(world.fake().count("Connect"), 2u);
}

TEST(BluezJobsTest, AJobWhoseConnectionBluetoothRestartedUnderFindsThePrinterOnTheNewDaemon)
{
    printAcrossRestart({ .awaySeconds = 0, .forgetsDevices = false });
}

TEST(BluezJobsTest, AJobFindsThePrinterOnABluetoothDaemonThatCameBackLater)
{
    printAcrossRestart({ .awaySeconds = 1.5, .forgetsDevices = false });
}

TEST(BluezJobsTest, AJobFindsThePrinterOnANewBluetoothDaemonThatMustDiscoverIt)
{
    printAcrossRestart({ .awaySeconds = 0, .forgetsDevices = true });
}

TEST(BluezJobsTest, AJobFindsThePrinterOnABluetoothDaemonThatCameBackLaterAndMustDiscoverIt)
{
    printAcrossRestart({ .awaySeconds = 1.5, .forgetsDevices = true });
}

// A server whose bluetoothd left between jobs says at once, for each job, what it says with no
// BlueZ at all; it never waits for an answer from a daemon that is not there.
TEST(BluezJobsTest, AServerWhoseBluetoothLeftFailsEachJobAsWithoutBluetooth)
{
    const FakeBluez::Setup setup = printers();
    BluezWorld world(setup);
    setTimeScale(1);
    ServeProcess server(
        DOTWREN_BINARY, { "serve", "--headless", "--profile", "munbyn-itpp130b", "--label", "30x20", "--port", "0" });
    const std::uint16_t port = server.waitForListeningPort();
    ASSERT_NE(port, 0) << server.log();
    printJob(port, labelPdf(1, "before"));
    ASSERT_TRUE(server.waitForLogText("before: printed 1 page(s)")) << server.log();

    world.fake().quit();
    for (const std::string title : { "first", "second" }) {
        printJob(port, labelPdf(1, title));
        EXPECT_TRUE(server.waitForLogText(title + ": " + UserError::bluetoothUnsupported.title)) << server.log();
    }
    EXPECT_EQ(server.log().find(UserError::bluetoothNotReady.title), std::string::npos) << server.log();
}

// A server outlives the system bus it started with: once a bus is back, its next job reaches BlueZ.
TEST(BluezJobsTest, AServerPrintsAgainOnceTheSystemBusIsBack)
{
    const FakeBluez::Setup setup = printers();
    BluezWorld world(setup);
    setTimeScale(1);
    for (const std::string profile : { "munbyn-itpp130b", "phomemo-pm241bt" }) {
        SCOPED_TRACE(profile);
        ServeProcess server(
            DOTWREN_BINARY, { "serve", "--headless", "--profile", profile, "--label", "30x20", "--port", "0" });
        const std::uint16_t port = server.waitForListeningPort();
        ASSERT_NE(port, 0) << server.log();
        printJob(port, labelPdf(1, "before"));
        ASSERT_TRUE(server.waitForLogText("before: printed 1 page(s)")) << server.log();

        world.bus().restart();
        world.fake().restart();
        printJob(port, labelPdf(1, "after"));

        EXPECT_TRUE(server.waitForLogText("after: printed 1 page(s)")) << server.log();
    }
    world.fake().sync([&] {
        EXPECT_EQ(setup.le[0].printer->labels().size(), 2u);
        EXPECT_EQ(setup.paired[0].printer->labels().size(), 2u);
    });
}

TEST(BluezJobsTest, AJobAfterBluetoothRestartedPrints)
{
    const FakeBluez::Setup setup = printers();
    BluezWorld world(setup);
    const MonoBitmap munbynLabel = sampleLabel(800, 600);
    const MonoBitmap phomemoLabel = sampleLabel(384, 400);

    printLe(setup.le[0], munbynLabel);
    printPhomemo(phomemoLabel);
    world.fake().restart();
    printLe(setup.le[0], munbynLabel);
    printPhomemo(phomemoLabel);

    EXPECT_TRUE(processUntil([&] { return leLabels(world, setup.le[0], munbynLabel) == 2; }));
    EXPECT_TRUE(processUntil([&] { return phomemoLabels(world, setup.paired[0], phomemoLabel) == 2; }));
    EXPECT_EQ(world.fake().count("RegisterProfile"), 2u);
}

} // namespace
} // namespace dotwren::test
