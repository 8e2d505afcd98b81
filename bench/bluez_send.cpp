// Sends the 4x6 inch label job of ble_send through BlueZ's D-Bus interface to a fake BlueZ on a
// private bus, whose write socket feeds the simulated MUNBYN printer, with pacing 0: the figure is
// what our D-Bus path alone can carry, in bytes per second.
#include "core/settings/PrinterProfile.h"
#include "links/ble/BLEPrinter.h"
#include "tests/support/BluezWorld.h"
#include "tests/support/SampleJob.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace dotwren;

namespace {

double bytesPerSecond(BLEPrinter& printer, const std::vector<std::uint8_t>& job, int chunk)
{
    const auto start = std::chrono::steady_clock::now();
    printer.send(job, chunk, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return double(job.size()) / elapsed.count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    test::TempHome home;
    constexpr int runs = 3;
    const MonoBitmap label = test::sampleLabel(800, 1200);
    const auto job = test::sampleTsplJob(label);

    test::FakeBluez::Setup setup;
    test::FakeBluez::LeDevice socketDevice;
    socketDevice.known = true;
    test::FakeBluez::LeDevice commandDevice;
    commandDevice.name = "ITPP130B-CMD0";
    commandDevice.address = "DC:0D:30:00:00:C0";
    commandDevice.known = true;
    commandDevice.offersAcquireWrite = false;
    setup.le = { socketDevice, commandDevice };
    test::BluezWorld world(setup);

    bool intact = true;
    std::printf("bluez_send: %zu-byte job, chunk 180, pacing 0\n", job.size());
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
        std::printf(
            "%s: best of %d runs %.0f B/s; labels rebuilt intact: %s\n", way, runs, best, rebuilt ? "yes" : "NO");
    }
    return intact ? 0 : 1;
}
