// The print window's batch under load, on the offscreen display: how late a 5 ms timer on the main thread
// runs while (a) a folder of 2,000 small PDFs and images is added and rendered, (b) a 300-page PDF renders,
// (c) a 200-label batch renders again after label-size changes, (d) a 50-label batch prints to the simulated
// MUNBYN with its pauses shortened a thousandfold, so that progress floods the status hub and the app model.
// Goals: p99 lateness under 10 ms and no stall over 100 ms, apart from the one add of the folder, which lists
// it on the main thread and leaves the reading to a thread of its own (goal under 250 ms with a warm cache).
// Also the labels per second through the batch against rendering the same files directly (goal: under 5 %
// slower), and the peak resident memory of a 500-label batch of 4x6 labels (goal: under 1.25 times the bytes
// of its labels at one byte per dot above the baseline; the batch keeps tile previews only).
// Last, the labels per second and the CPU time of a folder of 64 one-label PDFs, as bars and as text.
#include "app/models/AppModel.h"
#include "app/models/BatchModel.h"
#include "core/base/Background.h"
#include "core/base/FileBytes.h"
#include "core/base/SerialQueue.h"
#include "core/render/Renderer.h"
#include "jobs/pipeline/JobQueue.h"
#include "links/base/TimeScale.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace dotwren;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A kibibyte figure of /proc/self/status: VmRSS now, VmHWM the peak.
long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

// Forgets the peak so far, so that the next VmHWM is the peak of what follows.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// How late a 5 ms timer on the main thread fires.
class Lateness {
public:
    Lateness()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            const double late = std::chrono::duration<double, std::milli>(now - m_last).count() - 5;
            if (!m_skip && late > m_worst) {
                m_worst = late;
                m_worstAt = std::chrono::duration<double, std::milli>(now - m_start).count();
            }
            if (!m_skip)
                m_samples.push_back(std::max(0.0, late));
            m_skip = false;
            m_last = now;
        });
    }

    void start()
    {
        m_samples.clear();
        m_worst = 0;
        m_start = m_last = Clock::now();
        m_timer.start();
    }

    // The next sample spans a call that is measured on its own.
    void skipNext() { m_skip = true; }

    void stop() { m_timer.stop(); }

    void print(const char* what) const
    {
        std::vector<double> sorted = m_samples;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        const double worst = sorted.empty() ? 0 : sorted.back();
        std::printf("  %s: %zu ticks, lateness p99 %.1f ms, max %.1f ms at %.0f ms (goals 10 and 100 ms)\n", what,
            sorted.size(), p99, worst, m_worstAt);
    }

private:
    QTimer m_timer;
    std::vector<double> m_samples;
    Clock::time_point m_start;
    Clock::time_point m_last;
    double m_worst = 0;
    double m_worstAt = 0;
    bool m_skip = false;
};

// Runs the main loop until done holds; the 5 ms timer keeps it waking.
void runUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void waitRendered(const BatchModel& batch)
{
    runUntil([&] { return !batch.isRendering(); });
}

void addPdfs(BatchModel& batch, int files, int pages)
{
    const QByteArray pdf = bytesOf(test::labelPdf(pages));
    for (int n = 0; n < files; ++n)
        batch.add("Doc " + std::to_string(n + 1), pdf);
}

void memory()
{
    std::printf("memory: 500 labels of 4x6 in (50 files of 10 pages)\n");
    const long baseline = statusKiB("VmRSS");
    resetPeak();
    BatchModel batch;
    addPdfs(batch, 50, 10);
    waitRendered(batch);
    const double peakMiB = double(statusKiB("VmHWM") - baseline) / 1024;
    const std::vector<std::uint8_t> page = test::labelPdf(1);
    const size_t labelBytes = renderDocument(std::span(page), batch.renderOptions()).front().pixels.size();
    const double bitmapsMiB = double(labelBytes) * batch.labelCount() / (1 << 20);
    std::printf("  %d labels, bitmaps %.1f MiB; peak above the baseline %.1f MiB = %.2f of the bitmaps (goal 1.25)\n",
        batch.labelCount(), bitmapsMiB, peakMiB, peakMiB / bitmapsMiB);
    std::printf("  held after rendering: %.1f MiB above the baseline\n", double(statusKiB("VmRSS") - baseline) / 1024);
}

void overhead()
{
    std::printf("batch overhead: 20 files of 10 pages\n");
    const std::vector<std::uint8_t> pdf = test::labelPdf(10);
    BatchModel batch;
    const Options opts = batch.renderOptions();
    // Directly on a thread of its own at the batch's priority, as the batch renders, not on the main thread.
    SerialQueue direct("bench.direct");
    direct.sync([] { ::setpriority(PRIO_PROCESS, id_t(::gettid()), belowMainNiceness); });
    double best = 1e9;
    for (int run = 0; run < 2; ++run) {
        const Clock::time_point start = Clock::now();
        size_t labels = 0;
        direct.sync([&] {
            for (int n = 0; n < 20; ++n)
                labels += renderDocument(std::span(pdf), opts).size();
        });
        best = std::min(best, msSince(start) / double(labels));
    }
    double bestBatch = 1e9;
    for (int run = 0; run < 2; ++run) {
        batch.clear();
        const Clock::time_point start = Clock::now();
        addPdfs(batch, 20, 10);
        waitRendered(batch);
        bestBatch = std::min(bestBatch, msSince(start) / double(batch.labelCount()));
    }
    std::printf("  direct %.1f labels/s, through the batch %.1f labels/s: %.1f %% slower (goal under 5 %%)\n",
        1000 / best, 1000 / bestBatch, (bestBatch / best - 1) * 100);
}

void folder(const QString& home)
{
    std::printf("(a) a folder of 1,000 PDFs and 1,000 PNG images\n");
    const QString path = QDir(home).filePath("folder");
    QDir().mkpath(path);
    const std::vector<std::uint8_t> pdf = test::labelPdf(1);
    QImage image(300, 450, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter(&image).fillRect(30, 30, 240, 100, Qt::black);
    for (int n = 1; n <= 1000; ++n) {
        writeFileBytes(QDir(path).filePath(QString("label %1.pdf").arg(n)).toStdString(), pdf);
        image.save(QDir(path).filePath(QString("photo %1.png").arg(n)));
    }
    // A warm cache: every file read once.
    for (const QString& name : QDir(path).entryList(QDir::Files))
        readFileBytes(QDir(path).filePath(name).toStdString());

    BatchModel batch;
    Lateness lateness;
    lateness.start();
    double addMs = 0;
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(0, [&] {
        const Clock::time_point addStart = Clock::now();
        batch.add({ QUrl::fromLocalFile(path) });
        addMs = msSince(addStart);
        lateness.skipNext();
    });
    runUntil([&] { return addMs > 0 && !batch.isRendering(); });
    lateness.stop();
    std::printf(
        "  add of the folder on the main thread: %.1f ms for %zu files (goal 250 ms)\n", addMs, batch.files().size());
    std::printf("  all rendered after %.0f ms, %d labels\n", msSince(start), batch.labelCount());
    lateness.print("while rendering");
}

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void smallFiles(const QString& home, const char* kind, const std::vector<std::uint8_t>& pdf)
{
    const QString path = QDir(home).filePath(QString("small %1").arg(kind));
    QDir().mkpath(path);
    for (int n = 1; n <= 64; ++n)
        writeFileBytes(QDir(path).filePath(QString("label %1.pdf").arg(n)).toStdString(), pdf);
    BatchModel batch;
    std::vector<double> rates;
    std::vector<double> cpus;
    for (int run = 0; run < 7; ++run) {
        batch.clear();
        const double cpuStart = cpuSeconds();
        const Clock::time_point start = Clock::now();
        batch.add({ QUrl::fromLocalFile(path) });
        waitRendered(batch);
        const double seconds = msSince(start) / 1000;
        const double cpu = cpuSeconds() - cpuStart;
        // The first run warms the cache and the fonts.
        if (run == 0)
            continue;
        rates.push_back(batch.labelCount() / seconds);
        cpus.push_back(cpu);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(cpus.begin(), cpus.end());
    const double cpu = cpus[cpus.size() / 2];
    const double rate = rates[rates.size() / 2];
    std::printf("  %s: median %.0f labels/s (best %.0f), CPU %.2f s for 64 labels = %.1f ms per label, %.1f cores\n",
        kind, rate, rates.back(), cpu, cpu * 1000 / 64, cpu * rate / 64);
}

void smallFolder(const QString& home)
{
    std::printf("(e) a folder of 64 one-label PDFs, 6 runs after a warm-up\n");
    smallFiles(home, "bars", test::labelPdf(1));
    smallFiles(home, "text", test::textPdf(1));
}

void bigDocument()
{
    std::printf("(b) one PDF of 300 pages\n");
    const QByteArray pdf = bytesOf(test::labelPdf(300));
    BatchModel batch;
    Lateness lateness;
    lateness.start();
    const Clock::time_point start = Clock::now();
    batch.add("Big", pdf);
    waitRendered(batch);
    lateness.stop();
    std::printf(
        "  %.1f MB rendered into %d labels in %.0f ms\n", double(pdf.size()) / 1e6, batch.labelCount(), msSince(start));
    lateness.print("while rendering");
}

void labelChanges()
{
    std::printf("(c) a batch of 200 labels (20 files of 10 pages) after label-size changes\n");
    std::atomic<int> renders = 0;
    BatchModel batch(nullptr, [&renders](const QByteArray& data, const Options& opts, const LabelSink& each) {
        ++renders;
        renderDocumentBytes(data, opts, each);
    });
    batch.setLabel({ 100, 150 });
    addPdfs(batch, 20, 10);
    waitRendered(batch);

    Lateness lateness;
    lateness.start();
    Clock::time_point start = Clock::now();
    renders = 0;
    batch.setLabel({ 102, 152 });
    waitRendered(batch);
    std::printf("  one change: %.0f ms, %d renders\n", msSince(start), renders.load());
    start = Clock::now();
    renders = 0;
    batch.setLabel({ 100, 150 });
    batch.setLabel({ 102, 152 });
    batch.setLabel({ 100, 150 });
    waitRendered(batch);
    lateness.stop();
    std::printf("  three changes in a row: %.0f ms, %d renders run of 60 started\n", msSince(start), renders.load());
    lateness.print("while rendering");
}

void print()
{
    std::printf("(d) a batch of 50 labels (5 files of 10 pages) printed to the simulated MUNBYN\n");
    const auto radio = test::SimBleRadio::install();
    auto printer = std::make_shared<test::SimulatedMunbyn>();
    radio->addDevice(test::SimBleDevice::munbyn("ITPP130B-BENCH", printer));

    AppModel model;
    int refreshes = 0;
    int refreshesInTurn = 0;
    int mostInTurn = 0;
    QObject::connect(&model, &AppModel::statusChanged, [&] {
        ++refreshes;
        mostInTurn = std::max(mostInTurn, ++refreshesInTurn);
    });
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&refreshesInTurn] { refreshesInTurn = 0; });
    turns.start(0);
    BatchModel& batch = model.batch();
    batch.setLabel({ 100, 150 });
    addPdfs(batch, 5, 10);
    waitRendered(batch);
    setTimeScale(0.001);

    Lateness lateness;
    lateness.start();
    const Clock::time_point start = Clock::now();
    batch.printLabels();
    bool printed = false;
    jobQueue().async([&printed] { QTimer::singleShot(0, qApp, [&printed] { printed = true; }); });
    runUntil([&] { return printed && !model.busy(); });
    lateness.stop();
    setTimeScale(1);
    std::printf("  %zu labels printed in %.0f ms, %d status refreshes of the app model, at most %d between two turns\n",
        printer->labels().size(), msSince(start), refreshes, mostInTurn);
    lateness.print("while printing");
}

} // namespace

int main(int argc, char** argv)
{
    const test::TempHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The log goes to a file, as in the desktop application.
    const int log = ::open((home.path() + "/bench.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(log, STDERR_FILENO);
    QApplication application(argc, argv);
    // A scenario's name as the argument runs that one alone.
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&only](const char* name) { return only.empty() || only == name; };
    if (wanted("memory"))
        memory();
    if (wanted("overhead"))
        overhead();
    if (wanted("folder"))
        folder(QString::fromStdString(home.path()));
    if (wanted("big"))
        bigDocument();
    if (wanted("changes"))
        labelChanges();
    if (wanted("print"))
        print();
    if (wanted("small"))
        smallFolder(QString::fromStdString(home.path()));
    return 0;
}
