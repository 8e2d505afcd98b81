/*
 * Uses a self-pipe: the signal handler writes one byte, a socket notifier on the read end wakes
 * the Qt event loop, and its slot drains the pipe and calls end on the main thread. The pipe ends
 * live in file-scope variables because the handler can reach nothing else. Without a pipe no
 * handler is installed, and the signals keep their default action.
 */
#include "app/start/QuitSignals.h"

#include "core/base/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace dotwren {

namespace {

// The handler may only do what is safe in a signal: it writes a byte that wakes the event loop.
int wakeReader = -1;
int wakeWriter = -1;

void wakeMainThread(int)
{
    // errno is saved and restored because the code the signal interrupted may be about to read it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWriter, &byte, 1);
    errno = saved;
}

void drain()
{
    char bytes[16];
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
    while (::read(wakeReader, bytes, sizeof bytes) > 0) { }
}

} // namespace

void endOnQuitSignals(std::function<void()> end)
{
    int ends[2];
    // Both ends are non-blocking: a full pipe drops the handler's byte instead of stalling it.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        say("Quit signals: no pipe (" + std::to_string(errno) + "); they end the process at once");
        return;
    }
    wakeReader = ends[0];
    wakeWriter = ends[1];
    auto* notifier = new QSocketNotifier(wakeReader, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [end = std::move(end)] {
        drain();
        end();
    });
    struct sigaction action { };
    action.sa_handler = wakeMainThread;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts back the default action after the first signal, so a second one kills;
    // SA_RESTART resumes system calls the signal interrupted.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : { SIGTERM, SIGINT })
        ::sigaction(signal, &action, nullptr);
}

} // namespace dotwren
