#include "StderrCapture.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace dotwren::test {

StderrCapture::StderrCapture()
{
    const char* home = std::getenv("HOME");
    m_path = std::string(home ? home : "/tmp") + "/stderr-XXXXXX";
    m_fd = mkstemp(m_path.data());
    if (m_fd < 0)
        throw std::runtime_error("cannot capture standard error");
    m_saved = dup(STDERR_FILENO);
    dup2(m_fd, STDERR_FILENO);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish()
{
    if (m_saved < 0)
        return {};
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    m_saved = -1;
    std::string text;
    char buffer[4096];
    lseek(m_fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(m_fd);
    unlink(m_path.c_str());
    return text;
}

} // namespace dotwren::test
