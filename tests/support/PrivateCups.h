#pragma once

#include <string>

namespace dotwren::test {

// A cupsd of the test's own in a temporary root, reached through CUPS_SERVER (set while it runs),
// so that the real lpadmin, lpstat, lpoptions and lp can be used.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // False where cupsd cannot start on this machine; why is in error().
    bool running() const { return m_pid > 0; }
    const std::string& error() const { return m_error; }
    const std::string& root() const { return m_root; }
    std::string socketPath() const { return m_root + "/state/cups.sock"; }

private:
    bool start();

    std::string m_root;
    std::string m_error;
    int m_pid = -1;
};

// Runs a shell command and returns its exit status and its standard output and error together.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult runCommand(const std::string& command);

} // namespace dotwren::test
