/*
 * Routes a request to end the application through one handler kept in a function-local static;
 * when none is installed, the event loop is told to quit.
 */
#include "app/kit/Termination.h"

#include <QCoreApplication>

namespace dotwren {

namespace {

std::function<void()>& handler()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void requestTermination()
{
    if (handler())
        handler()();
    else
        QCoreApplication::quit();
}

void setTerminationHandler(std::function<void()> installed) { handler() = std::move(installed); }

} // namespace dotwren
