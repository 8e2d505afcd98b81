/*
 * Drives a child program through QProcess and gathers its standard error into m_log through
 * readLog. Every wait first reads what has arrived, then searches the whole log so far. Waits end
 * on their text, on the deadline or on the child's exit. The destructor kills a child that is
 * still running.
 */
#include "tests/support/ServeProcess.h"

#include "tests/support/StderrCapture.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <csignal>

namespace dotwren::test {

ServeProcess::ServeProcess(const std::string& program, const std::vector<std::string>& args)
{
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    m_process.start(QString::fromStdString(program), arguments);
    m_process.waitForStarted();
}

ServeProcess::~ServeProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void ServeProcess::terminate()
{
    m_process.terminate();
    waitForExit();
}

int ServeProcess::endingSignalAfter(int signal)
{
    ::kill(static_cast<pid_t>(m_process.processId()), signal);
    const bool ended = m_process.waitForFinished(30000);
    readLog();
    // The log is read even when the child did not end, so a test can still see what it wrote.
    if (!ended)
        return -1;
    // After a crash, Qt keeps the signal as the exit code.
    return m_process.exitStatus() == QProcess::CrashExit ? m_process.exitCode() : 0;
}

void ServeProcess::send(const std::string& line)
{
    m_process.write(QByteArray::fromStdString(line + "\n"));
    m_process.waitForBytesWritten();
}

void ServeProcess::readLog() { m_log += m_process.readAllStandardError().toStdString(); }

bool ServeProcess::waitForLogLine(const std::string& text, int timeoutMs)
{
    return waitForLogText(text + "\n", timeoutMs);
}

bool ServeProcess::waitForLogText(const std::string& text, int timeoutMs) { return waitForLogText(text, 1, timeoutMs); }

bool ServeProcess::waitForLogText(const std::string& text, int times, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readLog();
        if (occurrences(m_log, text) >= times)
            return true;
        // The log is checked before giving up, so text written just before the child exits still
        // counts; between checks the loop waits up to 100 ms for more output.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(100);
    }
}

std::uint16_t ServeProcess::waitForListeningPort(int timeoutMs)
{
    // The "] " ahead of the lead ties the match to text that comes right after a log line's
    // timestamp.
    if (!waitForLogText("] " + listeningLead, timeoutMs))
        return 0;
    return listenedPorts(m_log).front();
}

int ServeProcess::waitForExit(int timeoutMs)
{
    const bool ended = m_process.waitForFinished(timeoutMs);
    readLog();
    // A crash gives -1, as a time-out does.
    return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

} // namespace dotwren::test
