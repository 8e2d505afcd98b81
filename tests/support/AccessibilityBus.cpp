/*
 * Keeps a real at-spi-bus-launcher running as a child process while the object lives, and stops
 * and reaps it when the object is destroyed.
 */
#include "tests/support/AccessibilityBus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace dotwren::test {

AccessibilityBus::AccessibilityBus()
{
    // Set before fork, so the child and any QApplication this process builds later both see it.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    m_pid = fork();
    if (m_pid == 0) {
        // The launcher dies with the test, and keeps away from the output the test runner waits on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        execl("/usr/libexec/at-spi-bus-launcher", "at-spi-bus-launcher", "--launch-immediately", nullptr);
        // Reached only when execl fails; _exit leaves the parent's exit handlers and buffered
        // output alone in the child.
        _exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("cannot start at-spi-bus-launcher (scripts/setup.sh installs at-spi2-core)");
}

AccessibilityBus::~AccessibilityBus()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Waiting reaps the child, so no zombie remains after the test.
    waitpid(m_pid, nullptr, 0);
}

} // namespace dotwren::test
