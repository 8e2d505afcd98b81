#include "app/wizard/MediaClock.h"

#include <QElapsedTimer>

namespace dotwren {

// Every clock this returns reads one shared timer, started the first time any of them is called,
// so the first reading is near zero.
MediaClock systemMediaClock()
{
    return [] {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return std::chrono::nanoseconds(started.nsecsElapsed());
    };
}

} // namespace dotwren
