// The whole print window offscreen under load: the main thread's stalls (how late a 5 ms timer fires,
// p99 and maximum) while 2,000 files arrive through the open panel's path, while a 300-page PDF renders,
// while the panes switch over a 2,000-tile batch, while a print floods progress and while the window is
// resized from 780 to 1,600 wide; the time of each pane switch; and the time from show to the first
// painted frame. Prints figures; asserts nothing.
#include "app/window/MainWindow.h"
#include "app/window/batch/PrintBar.h"
#include "bench/MainThreadTiming.h"
#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "links/base/TimeScale.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace dotwren;
using namespace dotwren::bench;

namespace {

constexpr int tickMs = 5;

// How late a 5 ms timer fires on the main thread while it lives.
class StallMeter {
public:
    StallMeter()
    {
        // A precise timer keeps Qt from stretching the 5 ms interval, so the lateness measures the
        // event loop rather than timer slack.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        // Each timeout records how far the gap since the previous tick ran past 5 ms, floored at
        // zero, then restarts the clock so that each gap is measured on its own. For example, a
        // tick 27.3 ms after the last one records 22.3 ms. A long block of the event loop shows up
        // as one large lateness, not as many missed ticks.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double elapsed = double(m_clock.nsecsElapsed()) / 1e6;
            m_late.push_back(std::max(0.0, elapsed - tickMs));
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }

    void print(const char* scenario) const
    {
        // If the scenario ended before the first timeout, the maximum is reported as 0 instead of
        // being read from an empty vector.
        const double worst = m_late.empty() ? 0 : *std::max_element(m_late.begin(), m_late.end());
        std::printf("%s: timer lateness p99 %.1f ms, max %.1f ms over %zu ticks (goals: p99 under 20 ms, none "
                    "over 100 ms)\n",
            scenario, percentile(m_late, 0.99), worst, m_late.size());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<double> m_late;
};

// Notes the first paint of a widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Returning false lets the paint reach the widget; the filter only watches.
        return false;
    }
};

QByteArray pdf(int pages)
{
    const std::vector<std::uint8_t> bytes = test::labelPdf(pages);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

void firstFrame(MainWindow& controller)
{
    QElapsedTimer clock;
    // The clock starts before show(), so the figure covers building and showing the window up to
    // the print bar's first paint. The watch is installed after show() returns, so it catches only
    // a paint that arrives later, through processUntil.
    clock.start();
    controller.show(Pane::print);
    // The pane covers the column; its print bar is the first thing that paints.
    FirstPaint watch(controller.window()->findChild<PrintBar*>());
    processUntil([&] { return watch.painted; });
    std::printf("show to first painted frame: %.1f ms (goal under 200 ms)\n", double(clock.nsecsElapsed()) / 1e6);
}

void addManyFiles(BatchModel& batch, const std::string& home)
{
    const std::string folder = home + "/many";
    QDir().mkpath(QString::fromStdString(folder));
    const std::vector<std::uint8_t> page = test::labelPdf(1);
    // All 2,000 files hold the same one-page PDF. They are written before the meter and clock
    // start, so writing them counts toward neither figure.
    for (int index = 0; index < 2000; ++index)
        writeFileBytes(folder + "/label-" + std::to_string(index) + ".pdf", page);
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    // The first figure is the time add() blocks the caller while reading the folder; the elapsed
    // time after processUntil also includes rendering.
    batch.add({ QUrl::fromLocalFile(QString::fromStdString(folder)) });
    const double reading = double(clock.nsecsElapsed()) / 1e6;
    processUntil([&] { return !batch.isRendering(); });
    std::printf("2,000 files through the panel's path: add(urls) read them in %.1f ms (its own stall), all "
                "rendered after %.1f s\n",
        reading, clock.elapsed() / 1000.0);
    meter.print("adding 2,000 files");
}

void renderLongDocument(BatchModel& batch)
{
    // The PDF is generated before the meter starts, so generating it is not counted as a stall.
    const QByteArray document = pdf(300);
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    batch.add("Long", document);
    processUntil([&] { return !batch.isRendering(); });
    std::printf("300-page PDF rendered in %.1f s\n", clock.elapsed() / 1000.0);
    meter.print("300-page PDF rendering");
}

void switchPanes(AppModel& model)
{
    std::vector<double> switches;
    StallMeter meter;
    // 10 rounds over 3 panes give 30 timed switches. Each one includes a single processEvents, so
    // the work the switch posts is counted too.
    for (int round = 0; round < 10; ++round) {
        for (Pane pane : { Pane::printer, Pane::settings, Pane::print }) {
            QElapsedTimer clock;
            clock.start();
            model.setPane(pane);
            QApplication::processEvents();
            switches.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    // Nothing clears the batch before this step, so the tile count is whatever the two earlier
    // steps left.
    std::printf("pane switch with %d tiles: p99 %.1f ms, max %.1f ms (goal under 50 ms)\n", model.batch().labelCount(),
        percentile(switches, 0.99), *std::max_element(switches.begin(), switches.end()));
    meter.print("switching panes");
}

void resize(QMainWindow& window)
{
    StallMeter meter;
    // 780 to 1,600 in steps of 20 gives 42 sizes. Events are processed after each resize, so each
    // width is laid out before the next.
    for (int width = 780; width <= 1600; width += 20) {
        window.resize(width, 640);
        QApplication::processEvents();
    }
    meter.print("resizing from 780 to 1,600 wide");
}

void floodProgress(BatchModel& batch, AppModel& model)
{
    setTimeScale(0.001);
    const auto radio = test::SimBleRadio::install();
    auto munbyn = std::make_shared<test::SimulatedMunbyn>();
    const test::SimBleDevice device = test::SimBleDevice::munbyn("ITPP130B-BENCH", munbyn);
    radio->addDevice(device);
    Settings::rememberPrinter(device.id, "ITPP130B-BENCH", PrinterProfile::munbyn);
    // The batch is emptied so that only the 5-page document prints, which is what the wait below
    // counts on.
    batch.clear();
    batch.add("Flood", pdf(5));
    processUntil([&] { return !batch.isRendering(); });
    model.refresh();
    StallMeter meter;
    batch.printLabels();
    // Done only when the simulated printer holds all 5 labels and the model is no longer busy.
    processUntil([&] { return munbyn->labels().size() == 5 && !model.busy(); });
    meter.print("print flooding progress");
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose another, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::TempHome home;
    QApplication application(argc, argv);
    // Closing the window at the end does not quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow& controller = MainWindow::shared();
    AppModel& model = controller.model();
    model.batch().setLabel({ 40, 30 });

    // The steps run in this order on one window and one batch, so each step inherits the tiles the
    // earlier ones added.
    firstFrame(controller);
    addManyFiles(model.batch(), QDir::homePath().toStdString());
    renderLongDocument(model.batch());
    switchPanes(model);
    resize(*controller.window());
    floodProgress(model.batch(), model);
    controller.window()->close();
    // Events are processed so the close is delivered before main returns.
    QApplication::processEvents();
    return 0;
}
