/*
 * Pumps the Qt event loop on the calling thread in 2 ms steps until a predicate holds or a
 * deadline passes; processFor is the same loop with a clock as its predicate.
 */
#include "tests/support/MainLoop.h"

#include <QCoreApplication>

#include <thread>

namespace dotwren::test {

bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // done is tested before the deadline, so a condition already true returns true even with a
    // zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void processFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // The limit is twice the duration, so the clock predicate ends the loop before the limit does.
    processUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration * 2);
}

} // namespace dotwren::test
