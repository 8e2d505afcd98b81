/*
 * Runs a dbus-daemon of the test's own. The constructor writes a bus configuration into a fresh
 * temporary folder and starts the daemon. start forks and execs it with a pipe on a fixed
 * descriptor to learn when it listens. The bus address environment variable is pointed at the
 * socket in that folder. stop sends SIGTERM and reaps the child, and restart pairs stop with start
 * so the same socket path is served again.
 */
#include "tests/support/PrivateBus.h"

#include "tests/support/TempHome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dotwren::test {

namespace {

// The descriptor the daemon prints its address to; the child moves the pipe's write end to this
// number.
constexpr int addressFd = 3;

std::string policyRules(PrivateBus::Policy policy)
{
    // Open policy: any name may be owned and any message sent or received.
    if (policy == PrivateBus::Policy::open)
        return R"(    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
)";
    // Only the bluez policy lets method calls reach org.bluez; bluezDenied differs from it by this
    // line alone.
    const std::string bluez
        = policy == PrivateBus::Policy::bluez ? "    <allow send_destination=\"org.bluez\"/>\n" : "";
    // The denies come first, so the allow lines after them take precedence for the cases they
    // name.
    return R"(    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow own="org.bluez"/>
)" + bluez
        + R"(    <allow send_destination="org.freedesktop.DBus"/>
    <allow send_interface="org.bluez.Profile1"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
)";
}

void writeConfig(const std::string& path, PrivateBus::Kind kind, PrivateBus::Policy policy, const std::string& folder)
{
    std::ofstream config(path);
    config << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>)" << (kind == PrivateBus::Kind::session ? "session" : "system")
           << R"(</type>
  <listen>unix:path=)"
           << folder << R"(/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
)" << policyRules(policy)
           << R"(  </policy>
</busconfig>
)";
}

// Reads the address line the daemon prints once it listens, waiting at most ten seconds.
std::string readAddress(int fd)
{
    std::string text;
    // Reads until a newline, since the address may arrive over several reads; anything after the
    // first line is dropped.
    while (text.find('\n') == std::string::npos) {
        pollfd ready { fd, POLLIN, 0 };
        // poll returns 0 once the ten seconds pass and a negative value on error; both throw.
        if (poll(&ready, 1, 10000) <= 0)
            throw std::runtime_error("dbus-daemon printed no address");
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read of zero means the daemon closed its end, as it does when it exits.
        if (n <= 0)
            throw std::runtime_error("dbus-daemon ended without an address");
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

PrivateBus::PrivateBus(Kind kind, Policy policy)
    : m_folder(makeTempDir("bus"))
    // Without the daemon's guid, so that the address still reaches it once it has restarted.
    , m_address("unix:path=" + m_folder + "/bus")
{
    writeConfig(m_folder + "/bus.conf", kind, policy, m_folder);
    start();
    // Overwrites any existing address, so later connections to that bus from this process reach
    // the private daemon.
    setenv(kind == Kind::session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
}

void PrivateBus::start()
{
    const std::string logPath = m_folder + "/dbus-daemon.log";
    const std::string configArgument = "--config-file=" + m_folder + "/bus.conf";
    const std::string printArgument = "--print-address=" + std::to_string(addressFd);
    const char* const argv[] = { "dbus-daemon", configArgument.c_str(), "--nofork", printArgument.c_str(), nullptr };
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for dbus-daemon");
    // The argument strings are built before fork, so the child only rearranges descriptors and
    // calls exec.
    m_pid = fork();
    if (m_pid == 0) {
        // The daemon dies with the test, even when the test crashes, and keeps away from its output,
        // which the test runner waits on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The log is opened for appending, so messages from every restart stay in the same file.
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(pipeFds[0]);
        // dup2 places the write end at descriptor 3, where --print-address writes, and leaves the
        // copy open across exec.
        dup2(pipeFds[1], addressFd);
        execv("/usr/bin/dbus-daemon", const_cast<char* const*>(argv));
        // _exit keeps the child from running the parent's exit handlers or flushing its copied
        // buffers; 127 marks a failed exec.
        _exit(127);
    }
    // The parent closes its write end, so read sees end of file once the daemon exits.
    close(pipeFds[1]);
    if (m_pid < 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start dbus-daemon");
    }
    try {
        // The printed address is discarded, because m_address already names the socket; reading it
        // only shows that the daemon listens.
        readAddress(pipeFds[0]);
    } catch (const std::exception& error) {
        close(pipeFds[0]);
        stop();
        // The daemon's log is appended to the error text to show why it failed.
        std::ifstream log(logPath);
        throw std::runtime_error(
            error.what() + std::string(": ") + std::string(std::istreambuf_iterator<char>(log), {}));
    }
    close(pipeFds[0]);
}

void PrivateBus::restart()
{
    stop();
    start();
}

PrivateBus::~PrivateBus() { stop(); }

void PrivateBus::stop()
{
    // m_pid is -1 before start and after stop, so a repeated stop, or the destructor after a
    // failed start, does nothing.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // waitpid is retried when a signal interrupts it, so the child is reaped before the socket
    // path is served again.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
}

} // namespace dotwren::test
