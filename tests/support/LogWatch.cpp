/*
 * Redirects standard error to a temporary file while the watch lives, then restores it and deletes
 * the file. text rereads the whole file on each call, and waitFor polls it and counts matches with
 * occurrences.
 */
#include "LogWatch.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace dotwren::test {

LogWatch::LogWatch()
{
    const char* home = std::getenv("HOME");
    // HOME is used when set, otherwise /tmp.
    m_path = std::string(home ? home : "/tmp") + "/log-XXXXXX";
    // mkstemp rewrites the XXXXXX in m_path in place, so m_path holds the real name the destructor
    // unlinks.
    m_fd = mkstemp(m_path.data());
    if (m_fd < 0)
        throw std::runtime_error("cannot watch standard error");
    // Keeps a copy of the original standard error for the destructor to put back.
    m_saved = dup(STDERR_FILENO);
    dup2(m_fd, STDERR_FILENO);
}

LogWatch::~LogWatch()
{
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    close(m_fd);
    unlink(m_path.c_str());
}

std::string LogWatch::text() const
{
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    // pread at explicit offsets leaves the descriptor's shared offset alone, so writes to standard
    // error keep appending.
    for (ssize_t n; (n = pread(m_fd, buffer, sizeof buffer, offset)) > 0; offset += n)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

bool LogWatch::waitFor(const std::string& text, int times, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (occurrences(this->text(), text) < times) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Polls every 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int occurrences(const std::string& log, const std::string& text)
{
    int count = 0;
    // The search resumes after each match, so matches never overlap: "aa" occurs once in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace dotwren::test
