// The print window with long batches, offscreen: 1,000 4x6 labels (a PDF of text pages) and 3,000 A4 pages
// (a PDF of dense text, fitted onto 4x6 labels), each in a process of its own. The file is added to the
// window as a drop adds it, rendered, its tiles scrolled through from top to bottom, and the batch printed
// to a dry run. Figures: the peak resident memory of the whole process after each step and what it holds
// once rendered (goal: every peak under 200 MiB), the time each step takes, and how long a scroll step
// takes to paint, p50, p99 and the longest (the first paint of each tile included). Asserts nothing.
#include "app/models/BatchModel.h"
#include "app/window/MainWindow.h"
#include "app/window/batch/LabelGrid.h"
#include "bench/MainThreadTiming.h"
#include "core/base/FileBytes.h"
#include "jobs/pipeline/JobQueue.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace dotwren;
using namespace dotwren::bench;

namespace {

constexpr double goalMiB = 200;

// A kibibyte figure of /proc/self/status: VmRSS now, VmHWM the peak.
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return double(std::stol(line.substr(key.size() + 1))) / 1024;
    }
    return -1;
}

void printPeak(const char* step, double seconds)
{
    const double peak = statusMiB("VmHWM");
    std::printf(
        "  %-30s %6.1f s, peak %6.1f MiB (%s)\n", step, seconds, peak, peak < goalMiB ? "goal met" : "goal missed");
}

// Scrolls the grid from its top to its bottom, half a view at a time, painting each step at once.
void scrollThrough(LabelGrid& grid)
{
    QScrollBar* bar = grid.verticalScrollBar();
    const int step = std::max(1, grid.viewport()->height() / 2);
    std::vector<double> paints;
    for (int value = 0; value <= bar->maximum(); value += step) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(value);
        grid.viewport()->repaint();
        paints.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("  scroll over %d tiles in %zu steps: paint p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
        grid.model()->rowCount(), paints.size(), percentile(paints, 0.5), percentile(paints, 0.99),
        paints.empty() ? 0 : *std::max_element(paints.begin(), paints.end()));
}

int runWindow(int argc, char** argv, const QString& document)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::TempHome home;
    Options app;
    app.dryRunDir = test::makeTempDir("dry-run");
    setAppOptions(app);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow& controller = MainWindow::shared();
    BatchModel& batch = controller.model().batch();
    batch.setLabel({ 101.6, 152.4 });
    controller.show(Pane::print);
    controller.window()->resize(1000, 700);
    processUntil([] { return false; }, 500);
    printPeak("window shown", 0);

    QElapsedTimer clock;
    clock.start();
    batch.add({ QUrl::fromLocalFile(document) });
    processUntil([&] { return !batch.isRendering(); });
    const double rendered = clock.elapsed() / 1000.0;
    processUntil([] { return false; }, 200);
    printPeak("rendered", rendered);
    std::printf("  %d labels, %.1f MiB held after rendering\n", batch.labelCount(), statusMiB("VmRSS"));

    auto* grid = controller.window()->findChild<LabelGrid*>();
    clock.restart();
    scrollThrough(*grid);
    printPeak("scrolled", clock.elapsed() / 1000.0);

    clock.restart();
    batch.printLabels();
    jobQueue().sync([] {});
    const auto tspl = QDir(QString::fromStdString(*app.dryRunDir)).filePath("batch.tspl");
    const double printed = clock.elapsed() / 1000.0;
    printPeak("printed to a dry run", printed);
    std::printf("  %.1f MiB of TSPL written\n", double(QFileInfo(tspl).size()) / (1 << 20));
    controller.window()->close();
    QApplication::processEvents();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return runWindow(argc, argv, QString::fromLocal8Bit(argv[1]));
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const test::TempHome home;
    const std::string folder = test::makeTempDir("documents");
    const struct {
        const char* title;
        std::string path;
        std::vector<std::uint8_t> bytes;
    } documents[] = {
        { "1,000 4x6 labels", folder + "/labels.pdf", test::textPdf(1000) },
        { "3,000 A4 pages", folder + "/pages.pdf", test::a4Pdf(3000) },
    };
    for (const auto& document : documents) {
        writeFileBytes(document.path, document.bytes);
        std::printf("%s (%.1f MiB of PDF):\n", document.title, double(document.bytes.size()) / (1 << 20));
        std::fflush(stdout);
        // A process of its own, so that each peak is its own.
        const std::string command = "'" + self.string() + "' '" + document.path + "'";
        if (std::system(command.c_str()) != 0)
            std::printf("  failed\n");
    }
    return 0;
}
