// The Print pane under load, offscreen: the first frame after a batch of 2,000 ready labels arrives, the
// paint time of each step while scrolling from top to bottom, and how often the pane redraws while the
// simulated printer floods the status with progress. Prints figures; asserts nothing.
#include "app/models/AppModel.h"
#include "app/window/PrintPane.h"
#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/LabelTileDelegate.h"
#include "app/window/batch/PrintBar.h"
#include "bench/MainThreadTiming.h"
#include "core/settings/Settings.h"
#include "links/base/TimeScale.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/TempHome.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dotwren;
using namespace dotwren::bench;

namespace {

// Page count of the one generated PDF added to the batch.
constexpr int tiles = 2000;

// Notes when a widget finishes painting.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    std::function<void()> afterPaint;
    int paints = 0;

protected:
    // For a paint that is not nested, the widget's own event() runs here, so painting is finished
    // before afterPaint. The filter then returns true so Qt does not deliver the same paint a
    // second time. A paint that arrives while one is being handled passes straight through and is
    // not counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        watched->event(event);
        m_inside = false;
        ++paints;
        if (afterPaint)
            afterPaint();
        return true;
    }

private:
    bool m_inside = false;
};

void benchGrid(AppModel& model)
{
    BatchModel& batch = model.batch();
    batch.setLabel({ 40, 30 });
    PrintPane pane(model, batch, [] {});
    pane.resize(740, 600);
    pane.show();
    // The empty pane paints before the watch and the change clock exist, so that paint is never
    // counted.
    QApplication::processEvents();

    QElapsedTimer sinceChange;
    bool painted = false;
    double firstFrameMs = 0;
    // Every filesChanged restarts the clock and clears painted, so the figure runs from the last
    // change only.
    QObject::connect(&batch, &BatchModel::filesChanged, [&] {
        sinceChange.start();
        painted = false;
    });
    PaintWatch watch(pane.grid()->viewport());
    watch.afterPaint = [&] {
        // Paints before any change, or while rendering goes on, are ignored; only the first paint
        // after rendering finishes sets the figure.
        if (!painted && sinceChange.isValid() && !batch.isRendering()) {
            painted = true;
            firstFrameMs = double(sinceChange.nsecsElapsed()) / 1e6;
        }
    };

    QElapsedTimer rendering;
    rendering.start();
    const std::vector<std::uint8_t> document = test::labelPdf(tiles);
    batch.add("Bench", QByteArray(reinterpret_cast<const char*>(document.data()), qsizetype(document.size())));
    processUntil([&] { return !batch.isRendering() && painted; });
    std::printf("print_pane: %d ready tiles (rendered in %.1f s)\n", batch.labelCount(), rendering.elapsed() / 1000.0);
    std::printf("first frame after the last change: %.1f ms (goal under 200 ms)\n", firstFrameMs);

    QScrollBar* bar = pane.grid()->verticalScrollBar();
    // A step of a third of the viewport height makes neighbouring views overlap by two thirds; a
    // 450 px viewport would give 150 px steps. Value 0 always runs, so there is at least one step.
    const int step = pane.grid()->viewport()->height() / 3;
    std::vector<double> steps;
    for (int value = 0; value <= bar->maximum(); value += step) {
        bar->setValue(value);
        QElapsedTimer clock;
        clock.start();
        // repaint() paints synchronously, and the clock starts after setValue, so each figure is
        // the paint alone.
        pane.grid()->viewport()->repaint();
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double worst = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
    std::printf(
        "scroll: %zu steps of %d px, paint p99 %.2f ms, max %.2f ms (goals: p99 under 16 ms, none over 100 ms)\n",
        steps.size(), step, percentile(steps, 0.99), worst);
    std::printf("preview cache: bounded by QPixmapCache at %d KB (the grid asks for at least %d KB)\n",
        QPixmapCache::cacheLimit(), LabelTileDelegate::previewCacheKilobytes);
    // Clearing while the pane still exists lets it handle the change, and leaves benchProgress an
    // empty batch.
    batch.clear();
    QApplication::processEvents();
}

void benchProgress(AppModel& model)
{
    // Pauses between slices nearly gone: progress reports arrive as fast as the link takes bytes.
    setTimeScale(0.001);
    const auto radio = test::SimBleRadio::install();
    auto munbyn = std::make_shared<test::SimulatedMunbyn>();
    const test::SimBleDevice device = test::SimBleDevice::munbyn("ITPP130B-BENCH", munbyn);
    radio->addDevice(device);
    Settings::rememberPrinter(device.id, "ITPP130B-BENCH", PrinterProfile::munbyn);

    BatchModel& batch = model.batch();
    batch.setLabel({ 100, 150 });
    PrintPane pane(model, batch, [] {});
    pane.resize(740, 600);
    pane.show();
    const std::vector<std::uint8_t> document = test::labelPdf(5);
    batch.add("Flood", QByteArray(reinterpret_cast<const char*>(document.data()), qsizetype(document.size())));
    processUntil([&] { return !batch.isRendering(); });
    model.refresh();
    QApplication::processEvents();

    int changes = 0;
    int turns = 0;
    int paintsThisTurn = 0;
    int mostPaintsInATurn = 0;
    QObject::connect(&model, &AppModel::activityChanged, [&] { ++changes; });
    // Each wake of the dispatcher starts a new turn and resets the per-turn count. If the bar
    // paints once in one turn and twice in the next, the most is 2.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
        ++turns;
        paintsThisTurn = 0;
    });
    // The print bar is watched because it shows the progress.
    PaintWatch watch(pane.bar());
    watch.afterPaint = [&] { mostPaintsInATurn = std::max(mostPaintsInATurn, ++paintsThisTurn); };

    QElapsedTimer clock;
    clock.start();
    batch.printLabels();
    processUntil([&] { return munbyn->labels().size() == 5 && !model.busy(); });
    // elapsed() is in milliseconds, so this is seconds; the per-second rates below divide by it.
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("progress flood: %zu labels in %.2f s; %d model changes (%.0f/s), %d bar paints (%.0f/s), "
                "%d event-loop turns, at most %d paint(s) in one turn (goal: at most 1)\n",
        munbyn->labels().size(), seconds, changes, changes / seconds, watch.paints, watch.paints / seconds, turns,
        mostPaintsInATurn);
    batch.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::TempHome home;
    QApplication application(argc, argv);
    // One model serves both benches, which is why each one clears its batch before it returns.
    AppModel model;
    benchGrid(model);
    benchProgress(model);
    return 0;
}
