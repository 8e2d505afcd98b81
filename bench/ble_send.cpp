// Sends a 4x6 inch label job to the simulated MUNBYN printer over a simulated link that always has
// room, with the default chunk and pacing, and prints the throughput beside the pacing limit.
#include "links/ble/BLEPrinter.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace dotwren;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    constexpr int chunk = 180;
    constexpr double pacingMs = 8.0;
    // 22,500 bytes per second, from one 180-byte chunk per 8 ms pacing interval: the fastest the
    // pacing allows, so each run's rate is printed as a fraction of it.
    constexpr double limit = chunk / (pacingMs / 1000);
    constexpr int runs = 3;

    const auto radio = test::SimBleRadio::install();
    auto munbyn = std::make_shared<test::SimulatedMunbyn>();
    const Uuid id = radio->addDevice(test::SimBleDevice::munbyn("ITPP130B-BENCH", munbyn));
    const MonoBitmap label = test::sampleLabel(800, 1200);
    const auto job = test::sampleTsplJob(label);

    BLEPrinter printer({ "ITPP130B" });
    printer.connect(id);
    std::printf("ble_send: %zu-byte job, chunk %d, pacing %.1f ms per 180 bytes, limit %.0f B/s\n", job.size(), chunk,
        pacingMs, limit);
    // Only the fastest of the three runs is kept, and its fraction of the limit is what the final
    // line sets against the 0.98 goal.
    double best = 0;
    for (int run = 1; run <= runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        printer.send(job, chunk, pacingMs);
        // The time spans the whole send call, pacing waits included, so the rate is job bytes over
        // wall time.
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double rate = double(job.size()) / elapsed.count();
        best = std::max(best, rate);
        std::printf("run %d: %.3f s, %.0f B/s, %.4f of the limit\n", run, elapsed.count(), rate, rate / limit);
    }
    printer.disconnect();

    const auto labels = munbyn->labels();
    // Intact needs exactly one rebuilt label per run, the last equal dot for dot to the label
    // sent, and no problems from the simulated printer; otherwise the exit code is 1.
    const bool intact = labels.size() == runs && labels.back().bitmap == label && munbyn->problems().empty();
    std::printf("best: %.0f B/s, %.4f of the limit (goal 0.98); labels rebuilt intact: %s\n", best, best / limit,
        intact ? "yes" : "NO");
    return intact ? 0 : 1;
}
