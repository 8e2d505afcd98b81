#pragma once

// What the window benchmarks share: running the event loop without pauses of its own, which would
// show up in the figures, and the percentiles of the timings they collect.

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace dotwren::bench {

// Runs the event loop until done() holds or the limit passes.
inline bool processUntil(const std::function<bool()>& done, int limitMs = 600000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

} // namespace dotwren::bench
