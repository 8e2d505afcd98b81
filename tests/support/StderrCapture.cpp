/*
 * Redirects the process's standard error into a temporary file under HOME (or /tmp) and reads that
 * file back on demand, so tests can watch the log while it is still being written. The destructor
 * and finish share one teardown, which runs only once. The free helpers search captured text,
 * counting non-overlapping occurrences and pulling ports out of listening lines.
 */
#include "tests/support/StderrCapture.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace dotwren::test {

StderrCapture::StderrCapture()
{
    const char* home = std::getenv("HOME");
    m_path = std::string(home ? home : "/tmp") + "/stderr-XXXXXX";
    m_fd = mkstemp(m_path.data());
    if (m_fd < 0)
        throw std::runtime_error("cannot capture standard error");
    // The original descriptor is kept so finish can put it back. From here on, anything any thread
    // writes to descriptor 2 lands in the file.
    m_saved = dup(STDERR_FILENO);
    dup2(m_fd, STDERR_FILENO);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::text() const
{
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    // pread reads at an explicit offset, so reading never moves the file position that writes to
    // standard error share.
    for (ssize_t n; (n = pread(m_fd, buffer, sizeof buffer, offset)) > 0; offset += n)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

bool StderrCapture::waitFor(const std::string& text, int times, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (occurrences(this->text(), text) < times) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string StderrCapture::finish()
{
    // A second call, including the destructor's after an explicit finish, finds m_saved reset and
    // returns nothing.
    if (m_saved < 0)
        return {};
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    m_saved = -1;
    const std::string captured = text();
    close(m_fd);
    unlink(m_path.c_str());
    return captured;
}

int occurrences(const std::string& log, const std::string& text)
{
    int count = 0;
    // Each search resumes after the previous match, so matches never overlap: "aa" occurs twice in
    // "aaaa", not three times.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

bool contains(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

const std::string listeningLead = "Listening on 127.0.0.1:";

std::string listening(std::uint16_t port) { return listeningLead + std::to_string(port); }

std::vector<std::uint16_t> listenedPorts(const std::string& log)
{
    // The lead counts only where it directly follows "] ".
    const std::string lead = "] " + listeningLead;
    std::vector<std::uint16_t> ports;
    for (std::size_t at = log.find(lead); at != std::string::npos; at = log.find(lead, at + 1))
        ports.push_back(std::uint16_t(std::strtoul(log.c_str() + at + lead.size(), nullptr, 10)));
    return ports;
}

const std::string started = "Dotwren 1.3.4 started";

} // namespace dotwren::test
