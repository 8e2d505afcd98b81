/*
 * Starts a private cupsd under a fresh folder in /tmp. start lays out the spool, cache, state and
 * log folders and writes both configuration files pointing into them. It then forks cupsd in the
 * foreground and polls lpstat until the scheduler answers. CUPS_SERVER and CUPS_SERVERROOT point
 * client tools at it while the object lives. The destructor stops cupsd, clears both variables and
 * deletes the folder.
 */
#include "tests/support/PrivateCups.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dotwren::test {

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Gives the path to root and the lp group where that group exists, then sets its mode exactly; a
// failed chown is printed but does not stop the setup.
void ownByLp(const std::string& path, fs::perms mode)
{
    if (const group* lp = getgrnam("lp"))
        if (chown(path.c_str(), 0, lp->gr_gid) != 0)
            std::perror("chown");
    fs::permissions(path, mode, fs::perm_options::replace);
}

} // namespace

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    // 2>&1 merges standard error into the captured output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // If popen fails, the result keeps status -1 and empty output.
    if (!pipe)
        return result;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

PrivateCups::PrivateCups()
{
    // Filters and backends run as lp, so the root must be reachable by others (a HOME below /tmp is not).
    std::string pattern = "/tmp/dotwren-cups-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
    if (!mkdtemp(pattern.data())) {
        m_error = "cannot create a folder for cupsd";
        return;
    }
    m_root = pattern;
    // Mode 0755 lets other users such as lp traverse and read the root.
    fs::permissions(m_root, fs::perms(0755), fs::perm_options::replace);
    // A cupsd that started but never answered is stopped here; one that has already exited left
    // m_pid at -1.
    if (!start() && m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

bool PrivateCups::start()
{
    for (const char* folder : { "etc/ppd", "spool/tmp", "cache", "state", "log" })
        fs::create_directories(m_root + "/" + folder);
    // Mode 0710 lets the lp group enter the spool without listing it. Mode 01770 on spool/tmp sets
    // the sticky bit, so group members may create files there but remove only their own.
    ownByLp(m_root + "/spool", fs::perms(0710));
    ownByLp(m_root + "/spool/tmp", fs::perms(01770));
    ownByLp(m_root + "/cache", fs::perms(0770));

    writeFile(m_root + "/etc/cups-files.conf",
        "ServerRoot " + m_root + "/etc\nRequestRoot " + m_root + "/spool\nTempDir " + m_root + "/spool/tmp\nCacheDir "
            + m_root + "/cache\nStateDir " + m_root + "/state\nPrintcap " + m_root + "/state/printcap\nErrorLog "
            + m_root + "/log/error_log\nAccessLog " + m_root + "/log/access_log\nPageLog " + m_root
            + "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n");
    // cupsd listens only on a Unix socket inside the root, with browsing and the web interface
    // off, and every location allows all clients.
    writeFile(m_root + "/etc/cupsd.conf",
        "Listen " + socketPath()
            + "\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\nLogLevel warn\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");

    // Checked before forking, so a missing program is reported as such rather than as an early
    // exit.
    if (access("/usr/sbin/cupsd", X_OK) != 0) {
        m_error = "cupsd is not installed";
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        const std::string conf = m_root + "/etc/cupsd.conf";
        const std::string files = m_root + "/etc/cups-files.conf";
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The variables are set in the parent after fork, so cupsd does not inherit them; they reach
    // the lpstat calls below and later commands.
    setenv("CUPS_SERVER", socketPath().c_str(), 1);
    // lpoptions run as root writes the server root's lpoptions file: keep it in the private root.
    setenv("CUPS_SERVERROOT", (m_root + "/etc").c_str(), 1);
    // 200 attempts 25 ms apart give the 5 seconds named in the message.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (runCommand("/usr/bin/lpstat -r").output.find("scheduler is running") != std::string::npos)
            return true;
        // WNOHANG checks without blocking whether cupsd has exited; a child reaped here has its
        // pid dropped.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "cupsd ended at start; see " + m_root + "/log/error_log";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    m_error = "cupsd did not answer within 5 seconds";
    return false;
}

PrivateCups::~PrivateCups()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    unsetenv("CUPS_SERVER");
    unsetenv("CUPS_SERVERROOT");
    std::error_code ignored;
    // remove_all with an error_code does not throw from the destructor; an empty root, left when
    // mkdtemp failed, is skipped.
    if (!m_root.empty())
        fs::remove_all(m_root, ignored);
}

} // namespace dotwren::test
