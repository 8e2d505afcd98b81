#include "core/base/MainQueue.h"

#include "core/base/PostedWork.h"

#include <QCoreApplication>

namespace dotwren {

namespace {

// Made while the process starts, on the main thread, before any other thread can post; never destroyed,
// since other threads may still post while the process exits.
PostedWork* const mainWork = new PostedWork;

} // namespace

void runOnMain(std::function<void()> work)
{
    if (!QCoreApplication::instance())
        return;
    mainWork->post(std::move(work));
}

} // namespace dotwren
