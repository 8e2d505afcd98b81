#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace dotwren::test {

// Captures what is written to standard error, the log, while it lives or until finish().
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written so far; the capture goes on.
    std::string text() const;
    // Waits until the text has been written `times` times, by any thread; false when the limit passes first.
    bool waitFor(
        const std::string& text, int times = 1, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

    // Restores standard error and returns what was written meanwhile.
    std::string finish();

private:
    std::string m_path;
    int m_fd = -1;
    int m_saved = -1;
};

// How often the text occurs in the log text.
int occurrences(const std::string& log, const std::string& text);
// Whether the log text holds the text anywhere.
bool contains(const std::string& log, const std::string& text);

// The log line of a job server that took the port, and the application's first line.
std::string listening(std::uint16_t port);
// What such a line says before the port.
extern const std::string listeningLead;
// The ports of those lines in the log, in order: a server asked for port 0 logs the one it took.
std::vector<std::uint16_t> listenedPorts(const std::string& log);
extern const std::string started;

} // namespace dotwren::test
