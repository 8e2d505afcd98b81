#pragma once

#include <QProcess>

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren::test {

// A long-running program (such as `dotwren serve --headless`) started by a test and killed when the test ends.
class ServeProcess {
public:
    ServeProcess(const std::string& program, const std::vector<std::string>& args);
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // Waits until the log holds a line ending in the text; false when the time runs out first.
    bool waitForLogLine(const std::string& text, int timeoutMs = 30000);
    // Waits until the log holds the text anywhere.
    bool waitForLogText(const std::string& text, int timeoutMs = 30000);
    // Waits until the log holds the text that many times.
    bool waitForLogText(const std::string& text, int times, int timeoutMs);
    // Waits for the job server's "Listening on" line and gives the port it names (the one the system
    // chose for --port 0); 0 when the line does not come in time.
    std::uint16_t waitForListeningPort(int timeoutMs = 30000);
    // Waits for the process to end by itself and gives its exit status, -1 when it does not.
    int waitForExit(int timeoutMs = 30000);
    const std::string& log() const { return m_log; }
    // Ends the program (SIGTERM) and reads the rest of its log.
    void terminate();
    // Sends the signal and waits for the program to end: gives the signal that ended it, 0 when it
    // exited by itself, -1 when it does not end.
    int endingSignalAfter(int signal);
    // Writes a line to the program's standard input.
    void send(const std::string& line);
    qint64 pid() const { return m_process.processId(); }

private:
    void readLog();

    QProcess m_process;
    std::string m_log;
};

} // namespace dotwren::test
