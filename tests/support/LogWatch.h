#pragma once

#include <chrono>
#include <string>

namespace dotwren::test {

// Sends standard error, the log, to a file while it lives, so that a test can read and wait for
// lines that other threads write.
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // Everything logged since the watch began.
    std::string text() const;
    // Waits until the text has been logged `times` times; false when the limit passes first.
    bool waitFor(
        const std::string& text, int times = 1, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    std::string m_path;
    int m_fd = -1;
    int m_saved = -1;
};

// How often the text occurs in the log text.
int occurrences(const std::string& log, const std::string& text);

} // namespace dotwren::test
