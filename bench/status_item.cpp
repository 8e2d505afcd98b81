// The status item under a progress flood: the main thread's cost of one status change (icon, tooltip
// and header), the icons handed to the tray against the distinct states, the cost of drawing a new
// icon at tray size, and the cost of one menu rebuild.
#include "app/tray/MenuBarController.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "tests/support/TempHome.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

using namespace dotwren;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void printFigures(const char* what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double total = 0;
    for (double sample : samples)
        total += sample;
    std::printf("%-40s mean %.3f ms, median %.3f ms, p99 %.3f ms (%zu samples)\n", what, total / samples.size(),
        samples[samples.size() / 2], samples[samples.size() * 99 / 100], samples.size());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::TempHome home;
    QApplication application(argc, argv);
    Setup::overrideInstalled(true);
    MenuBarController controller(Options {});
    QApplication::processEvents();

    // Three labels, each sent in 2000 progress steps, as a fast job reports them.
    constexpr int labels = 3;
    constexpr int steps = 2000;
    std::vector<double> changes;
    std::set<std::pair<int, int>> states;
    const int iconsBefore = controller.iconsHanded();
    for (int label = 1; label <= labels; ++label)
        for (int step = 0; step < steps; ++step) {
            const double fraction = double(step) / steps;
            StatusCenter::shared().update([&](StatusCenter::Snapshot& snapshot) {
                snapshot.activity = Activity::printing(label, labels, fraction);
            });
            const auto start = Clock::now();
            QApplication::processEvents();
            changes.push_back(milliseconds(Clock::now() - start));
            states.insert({ label, int(fraction * 100) });
        }
    printFigures("status change (icon and header)", changes);
    // Each label passes 0 % to 99 %; the tray gets a new icon only when the percentage moves.
    std::printf("%-40s %d icons for %zu state changes (%d progress reports)\n", "icons handed to the tray",
        controller.iconsHanded() - iconsBefore, states.size(), labels * steps);

    std::vector<double> draws;
    for (int percent = 0; percent < 100; ++percent) {
        StatusCenter::shared().update([&](StatusCenter::Snapshot& snapshot) {
            snapshot.activity = Activity::printing(1, 1, percent / 100.0 + 0.005);
            snapshot.errorSeen = false;
            snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::noResponse };
        });
        QApplication::processEvents();
        const auto start = Clock::now();
        const QPixmap drawn = controller.item()->icon().pixmap(22, 22);
        draws.push_back(milliseconds(Clock::now() - start));
    }
    printFigures("new icon drawn at 22 px (with badge)", draws);

    std::vector<double> rebuilds;
    for (int round = 0; round < 300; ++round) {
        const auto start = Clock::now();
        controller.menuNeedsUpdate();
        rebuilds.push_back(milliseconds(Clock::now() - start));
    }
    printFigures("menu rebuild", rebuilds);
    return 0;
}
