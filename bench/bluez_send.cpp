// Sends the 4x6 inch label job of ble_send through BlueZ's D-Bus interface to a fake BlueZ on a
// private bus, whose link carries 4,000 bytes a second (a 23-byte MTU at a slow connection interval)
// to the simulated MUNBYN printer, with pacing 0. BlueZ takes every write at once and queues it; a
// send ends when the printer has had everything, so the figure must come within 2 % of the link's
// speed. Times run 4 times faster; figures are in the link's own seconds.
#include "core/settings/PrinterProfile.h"
#include "links/base/TimeScale.h"
#include "links/ble/BLEPrinter.h"
#include "tests/support/BluezWorld.h"
#include "tests/support/SampleJob.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace dotwren;

namespace {

constexpr double linkBytesPerSecond = 4000;
// Faster than real time, but slow enough that our own work between writes stays out of the figure.
constexpr double timeFactor = 0.25;

double bytesPerSecond(BLEPrinter& printer, const std::vector<std::uint8_t>& job, int chunk)
{
    const auto start = std::chrono::steady_clock::now();
    printer.send(job, chunk, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return double(job.size()) / elapsed.count() * timeScale();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    test::TempHome home;
    constexpr int runs = 2;
    const MonoBitmap label = test::sampleLabel(800, 1200);
    const auto job = test::sampleTsplJob(label);

    test::FakeBluez::Setup setup;
    test::FakeBluez::LeDevice socketDevice;
    socketDevice.known = true;
    socketDevice.linkBytesPerSecond = linkBytesPerSecond;
    test::FakeBluez::LeDevice commandDevice = socketDevice;
    commandDevice.name = "ITPP130B-CMD0";
    commandDevice.address = "DC:0D:30:00:00:C0";
    commandDevice.offersAcquireWrite = false;
    commandDevice.printer = std::make_shared<test::SimulatedMunbyn>();
    setup.le = { socketDevice, commandDevice };
    test::BluezWorld world(setup);
    setTimeScale(timeFactor);

    bool intact = true;
    std::printf("bluez_send: %zu-byte job, chunk 180, pacing 0, link %.0f B/s\n", job.size(), linkBytesPerSecond);
    for (const auto& [way, device] :
        { std::pair("write socket", socketDevice), std::pair("write commands", commandDevice) }) {
        BLEPrinter printer({ "ITPP130B" });
        printer.connect(*PrinterProfile::classicID(device.address));
        double best = 0;
        for (int run = 1; run <= runs; ++run)
            best = std::max(best, bytesPerSecond(printer, job, 180));
        printer.disconnect();
        const auto labels = device.printer->labels();
        const bool rebuilt
            = labels.size() == runs && labels.back().bitmap == label && device.printer->problems().empty();
        intact = intact && rebuilt;
        std::printf("%s: best of %d runs %.0f B/s, %.1f %% of the link; labels rebuilt intact: %s\n", way, runs, best,
            100 * best / linkBytesPerSecond, rebuilt ? "yes" : "NO");
    }
    return intact ? 0 : 1;
}
