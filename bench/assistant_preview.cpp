// Times the setup assistant's test-label preview for each of the twelve label sizes: the test
// label drawn as a PDF, rendered and turned into an image, as the test step shows it.
// Goal: under 150 ms up to 4x6 in, so that the preview is there when the step appears.
#include "app/wizard/TestPreview.h"
#include "core/settings/Media.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace dotwren;

namespace {

const int runs = 5;

// The median of several runs, in milliseconds, after one run that warms the font caches.
double medianMs(const Options& opts, QSize& size)
{
    size = renderTestPreview(opts).size();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        renderTestPreview(opts);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the default platform plugin aborts; the preview needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::printf("%-22s %12s %10s  %s\n", "label", "dots", "ms", "goal");
    const LabelSize fourBySix = Media::inches(4, 6).mm();
    for (const Media& media : labelMedia()) {
        Options opts;
        opts.fallbackLabel = media.mm();
        QSize size;
        const double ms = medianMs(opts, size);
        const bool upTo4x6 = opts.fallbackLabel.w * opts.fallbackLabel.h <= fourBySix.w * fourBySix.h + 0.01;
        const char* goal = upTo4x6 ? (ms < 150 ? "under 150 ms: met" : "under 150 ms: MISSED") : "-";
        std::printf("%-22s %5dx%-6d %10.1f  %s\n", displayName(media).c_str(), size.width(), size.height(), ms, goal);
    }
    return 0;
}
