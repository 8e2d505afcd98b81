/*
 * Runs a private Xvfb server, and the X programs a test needs on it. The constructor picks a
 * display number nobody holds, starts the server and, once its socket appears, sets DISPLAY for
 * this process; an empty m_name means no server came up. Trayer, xdotool and xwininfo run as
 * separate processes whose environment names that display. The destructor stops the tray before
 * the server and then clears DISPLAY.
 */
#include "tests/support/XDisplay.h"

#include "tests/support/MainLoop.h"

#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace dotwren::test {

namespace {

// Sends terminate first and waits five seconds; only after that does it kill and wait for the end.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Copies the whole environment and overrides only DISPLAY.
QProcessEnvironment withDisplay(const std::string& name)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(name));
    return environment;
}

} // namespace

XDisplay::XDisplay()
{
    // A display number nobody holds: Xvfb refuses one that is taken, and the next is tried.
    for (int number = 40 + getpid() % 200; number < 40 + getpid() % 200 + 20; ++number) {
        const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
        // Either the socket or the lock file marks a number as held.
        if (QFileInfo::exists(socket) || QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)))
            continue;
        m_server.start("/usr/bin/Xvfb",
            { QString(":%1").arg(number), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" });
        // If Xvfb cannot start at all, the search ends and m_name stays empty.
        if (!m_server.waitForStarted())
            return;
        // Waits until the socket appears or the server exits, for example because another process
        // took the number in the meantime.
        const bool up
            = processUntil([&] { return QFileInfo::exists(socket) || m_server.state() == QProcess::NotRunning; });
        if (up && m_server.state() == QProcess::Running) {
            m_name = ":" + std::to_string(number);
            // Replaces any inherited DISPLAY, so programs this process starts reach this server.
            setenv("DISPLAY", m_name.c_str(), 1);
            return;
        }
        // A server that exited, or never made its socket, is stopped before the next number is
        // tried.
        stopProcess(m_server);
    }
}

XDisplay::~XDisplay()
{
    stopProcess(m_tray);
    stopProcess(m_server);
    unsetenv("DISPLAY");
}

void XDisplay::stopServer() { stopProcess(m_server); }

bool XDisplay::startTray()
{
    m_tray.setProcessEnvironment(withDisplay(m_name));
    m_tray.start("/usr/bin/trayer",
        { "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--heighttype", "pixel",
            "--height", "32", "--transparent", "false" });
    return m_tray.waitForStarted();
}

void XDisplay::click(int x, int y, int button)
{
    xdotool({ "mousemove", QString::number(x), QString::number(y), "click", QString::number(button) });
}

void XDisplay::key(const std::string& name) { xdotool({ "key", QString::fromStdString(name) }); }

std::string XDisplay::waitForWindow(const std::string& titlePattern, int timeoutMs)
{
    const QByteArray found
        = xdotool({ "search", "--sync", "--onlyvisible", "--name", QString::fromStdString(titlePattern) }, timeoutMs);
    // xdotool prints one id per line, and the first one is taken. Empty output, from a timeout or
    // no match, gives an empty string.
    return found.split('\n').first().toStdString();
}

bool XDisplay::waitUntilHidden(const std::string& window, int timeoutMs)
{
    return processUntil(
        [&] {
            QProcess info;
            info.setProcessEnvironment(withDisplay(m_name));
            info.start("/usr/bin/xwininfo", { "-id", QString::fromStdString(window) });
            // Each check starts a fresh xwininfo and blocks until it ends.
            info.waitForFinished();
            // xwininfo fails for a window that no longer exists.
            return info.exitCode() != 0 || info.readAllStandardOutput().contains("IsUnMapped");
        },
        std::chrono::milliseconds(timeoutMs));
}

void XDisplay::keysIn(const std::string& window, const QStringList& keys)
{
    // Without a window manager nobody else hands the focus over.
    xdotool({ "windowfocus", "--sync", QString::fromStdString(window) });
    for (const QString& key : keys)
        xdotool({ "key", key });
}

QByteArray XDisplay::xdotool(const QStringList& arguments, int timeoutMs)
{
    QProcess tool;
    tool.setProcessEnvironment(withDisplay(m_name));
    tool.start("/usr/bin/xdotool", arguments);
    // On a timeout the tool is killed and the output is empty, the same as when nothing was found.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.readAllStandardOutput();
}

} // namespace dotwren::test
