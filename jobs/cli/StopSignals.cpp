/*
 * The handler only records the signal and passes the stop on to the job and the process stop;
 * endIfCaught delivers the signal again afterwards.
 */
#include "jobs/cli/StopSignals.h"

#include "jobs/status/JobControl.h"
#include "links/base/ProcessStop.h"

#include <csignal>
#include <cstdio>

namespace dotwren {

namespace {

constexpr int stopping[] = { SIGINT, SIGTERM, SIGHUP };

volatile std::sig_atomic_t caught = 0;

extern "C" void stopJob(int signal)
{
    caught = signal;
    JobControl::cancel();
    ProcessStop::raise();
    // Whoever asks twice wants the process gone now.
    std::signal(signal, SIG_DFL);
}

} // namespace

StopSignals::StopSignals()
{
    for (const int signal : stopping)
        std::signal(signal, stopJob);
}

StopSignals::~StopSignals()
{
    for (const int signal : stopping)
        std::signal(signal, SIG_DFL);
}

void StopSignals::endIfCaught()
{
    if (caught == 0)
        return;
    std::fflush(nullptr);
    // Default handling is set again so that the raise below ends the process instead of reaching
    // stopJob, even if an instance still lives.
    std::signal(caught, SIG_DFL);
    std::raise(caught);
}

} // namespace dotwren
