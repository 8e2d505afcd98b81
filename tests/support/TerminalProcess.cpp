/*
 * Runs a program on a pseudo-terminal of its own and collects what it writes there until some
 * wanted text shows up. The constructor forks with forkpty and keeps the master side in m_terminal
 * and the child's pid in m_pid. waitForText reads from that master into m_output, which only
 * grows, so text seen during an earlier wait still matches later. The destructor kills and reaps
 * the child before it closes the terminal.
 */
#include "tests/support/TerminalProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dotwren::test {

TerminalProcess::TerminalProcess(const std::string& program, const std::vector<std::string>& args)
{
    // Built before the fork: the child of a threaded process may only exec.
    std::vector<char*> argv { const_cast<char*>(program.c_str()) };
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    m_pid = forkpty(&m_terminal, nullptr, nullptr, nullptr);
    if (m_pid == 0) {
        // The child gets SIGKILL when the test process dies, so no started program outlives an
        // aborted test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(program.c_str(), argv.data());
        // This is reached only when exec fails. _exit skips the atexit handlers and stream buffers
        // that the child copied from the parent.
        _exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("no pseudo-terminal for " + program);
}

TerminalProcess::~TerminalProcess()
{
    kill(m_pid, SIGKILL);
    // A waitpid interrupted by a signal is retried, so the killed child is always reaped.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    close(m_terminal);
}

bool TerminalProcess::waitForText(const std::string& text, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each pass searches the whole collected output, so text that arrived split across two reads
    // still matches.
    while (m_output.find(text) == std::string::npos) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready { m_terminal, POLLIN, 0 };
        // A poll that timed out or was interrupted loops back, and the deadline check above then
        // ends the wait.
        if (poll(&ready, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(m_terminal, buffer, sizeof buffer);
        // The terminal reports an error once the program has ended and closed it.
        if (n <= 0)
            return false;
        m_output.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

} // namespace dotwren::test
