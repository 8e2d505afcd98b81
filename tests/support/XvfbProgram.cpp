/*
 * Runs a program under xvfb-run, with Qt on X, and talks to it through lines on its standard
 * streams. start checks the tools, launches the program and waits for a "display " line naming the
 * display and its authority file. It passes both to useDisplay, so the inherited XTools methods
 * reach that server. send writes one command line, and the destructor sends "quit", killing after
 * ten seconds.
 */
#include "tests/support/XvfbProgram.h"

#include "tests/support/MainLoop.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace dotwren::test {

bool XvfbProgram::start(const QString& program)
{
    // A missing tool fails the test at once with its name, instead of causing a timeout later.
    for (const char* tool : { "xvfb-run", "Xvfb", "xauth", "xdotool", "xwininfo", "xwd" })
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool << " is missing (scripts/setup.sh)";
            return false;
        }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    m_program.setProcessEnvironment(environment);
    // -a makes xvfb-run choose a free server number. The screen is 1280 × 1024 at 24 bits.
    m_program.start("xvfb-run", { "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", program });
    if (!m_program.waitForStarted())
        return false;
    const QStringList parts = awaitLine("display ").split(' ');
    // After the prefix, exactly two words must remain: the display and the authority file.
    if (parts.size() != 2)
        return false;
    useDisplay(parts[0], parts[1]);
    return true;
}

XvfbProgram::~XvfbProgram()
{
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.write("quit\n");
    if (!m_program.waitForFinished(10000)) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QString XvfbProgram::awaitLine(const QString& prefix)
{
    QString found;
    processUntil(
        [&] {
            m_output += QString::fromUtf8(m_program.readAllStandardOutput());
            for (const QString& line : m_output.split('\n'))
                if (line.startsWith(prefix) && m_output.contains(line + '\n')) {
                    found = line.mid(prefix.size());
                    // Drops everything up to and including that line, so later waits see only what
                    // came after it.
                    m_output.remove(0, m_output.indexOf(line) + line.size() + 1);
                    return true;
                }
            // An ended program stops the wait early instead of running until the 30-second limit.
            return m_program.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    EXPECT_FALSE(found.isNull()) << "no line " << prefix.toStdString()
                                 << " from the program: " << m_program.readAllStandardError().toStdString();
    return found;
}

void XvfbProgram::send(const QByteArray& line) { m_program.write(line + '\n'); }

} // namespace dotwren::test
