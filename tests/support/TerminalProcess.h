#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace dotwren::test {

// A long-running program started on a pseudo-terminal of its own, as from a shell: its standard input,
// output and error are the terminal, whose output the test reads. Killed when the test ends.
class TerminalProcess {
public:
    TerminalProcess(const std::string& program, const std::vector<std::string>& args);
    ~TerminalProcess();
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Waits until the terminal shows the text; false when the time runs out or the program ends first.
    bool waitForText(const std::string& text, int timeoutMs = 30000);
    // What the program wrote to the terminal so far.
    const std::string& output() const { return m_output; }

private:
    pid_t m_pid = -1;
    int m_terminal = -1;
    std::string m_output;
};

} // namespace dotwren::test
