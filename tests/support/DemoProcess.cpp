/*
 * Runs the real application binary as a separate process with its own Xvfb display, an optional
 * trayer tray, a private session bus and a temporary home. The constructor goes in that order; on
 * the first failure it records a test failure and returns, leaving the program unstarted. The log
 * and window helpers poll through processUntil and external X tools called with tryX, and give up
 * early once the program has exited. The destructor kills the program first, then the tray and the
 * display server.
 */
#include "tests/support/DemoProcess.h"

#include "core/base/FileBytes.h"
#include "core/settings/SettingsStore.h"
#include "tests/support/MainLoop.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace dotwren::test {

namespace {

void killProcess(QProcess& process)
{
    // Processes that never started or have already exited are left alone.
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

// Empty parts are dropped, so the trailing newline in tool output never yields an empty window id.
QStringList lines(const QByteArray& text) { return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts); }

} // namespace

DemoProcess::DemoProcess(const QStringList& arguments, Tray tray, const QByteArray& settings)
{
    // The first missing tool records a failure, and nothing is started.
    for (const char* tool : { "Xvfb", "xdotool", "xwininfo", "xwd", "trayer" })
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool << " is missing (scripts/setup.sh)";
            return;
        }
    // The tray starts only for Tray::xembed, and only after the display exists, since it needs
    // DISPLAY.
    if (!startServer() || (tray == Tray::xembed && !startTray()))
        return;
    m_bus = std::make_unique<PrivateBus>();
    m_home = QString::fromStdString(makeTempDir("demo-home"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : makeHomeFolders(m_home.toStdString()))
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    // Settings are written into the home's config folder, under the file name SettingsStore uses,
    // before launch so the program reads them at start.
    if (!settings.isEmpty())
        writeFileBytes(
            (m_home + "/config/" + QFileInfo(QString::fromStdString(SettingsStore::path())).fileName()).toStdString(),
            { reinterpret_cast<const std::uint8_t*>(settings.data()), size_t(settings.size()) });
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(m_bus->address()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", m_display);
    environment.remove("XAUTHORITY");
    m_program.setProcessEnvironment(environment);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    // The job server takes a port the system chooses: no other test can take it first.
    m_program.start(DOTWREN_BINARY, QStringList { "app" } + arguments + QStringList { "--port", "0" });
    // Reports only that the process launched, not that the program is ready.
    m_started = m_program.waitForStarted();
}

DemoProcess::~DemoProcess()
{
    killProcess(m_program);
    killProcess(m_tray);
    killProcess(m_server);
}

bool DemoProcess::startServer()
{
    // The server picks a free display number itself and writes it once clients can connect.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // With -displayfd 1, Xvfb writes its chosen display number on standard output once clients can
    // connect.
    m_server.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset" });
    const bool ready = m_server.waitForStarted()
        && processUntil([&] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; });
    if (!ready || m_server.state() == QProcess::NotRunning) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    // A line "99\n" gives ":99".
    m_display = ":" + QString::fromUtf8(m_server.readLine()).trimmed();
    useDisplay(m_display);
    return true;
}

bool DemoProcess::startTray()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    m_tray.setProcessEnvironment(environment);
    m_tray.setStandardOutputFile(QProcess::nullDevice());
    m_tray.setStandardErrorFile(QProcess::nullDevice());
    m_tray.start("trayer",
        { "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--heighttype", "pixel",
            "--height", "32", "--transparent", "false" });
    // The program looks for the tray once, at its start.
    const bool up = m_tray.waitForStarted() && processUntil([&] {
        // The tray counts as up once a visible window named exactly "panel" exists.
        return tryX("xdotool", { "search", "--onlyvisible", "--name", "^panel$" }).status == 0;
    });
    EXPECT_TRUE(up) << "the tray did not come up";
    return up;
}

QString DemoProcess::log()
{
    // Reading standard error consumes it, so it is kept in m_stderr; the log file is reread whole
    // on each call.
    m_stderr += QString::fromUtf8(m_program.readAllStandardError());
    QFile file(m_home + "/state/dotwren/dotwren.log");
    return m_stderr + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

QString DemoProcess::awaitLog(const QString& prefix)
{
    // Matches a line whose text after "] " starts with the escaped prefix and captures the rest:
    // prefix "port " on "[info] port 40123\n" gives "40123".
    const QRegularExpression line("\\] " + QRegularExpression::escape(prefix) + "([^\\n]*)\\n");
    QString found;
    processUntil(
        [&] {
            const QRegularExpressionMatch match = line.match(log());
            if (match.hasMatch())
                found = match.captured(1);
            // Stops when the program exits; a line never seen, or 30 seconds passing, returns an
            // empty string.
            return match.hasMatch() || m_program.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    return found;
}

QString DemoProcess::firstWindow(const QStringList& search, const std::function<bool(const QString&)>& wanted)
{
    QString found;
    processUntil(
        [&] {
            for (const QString& window : lines(tryX("xdotool", QStringList { "search", "--onlyvisible" } + search).out))
                if (wanted(window)) {
                    found = window;
                    return true;
                }
            // Ends the wait early once the program has exited, leaving found empty.
            return m_program.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    return found;
}

QString DemoProcess::awaitWindow(const QString& title)
{
    // The title is anchored at both ends, so only a window with exactly that name matches.
    return firstWindow({ "--name", "^" + title + "$" }, [](const QString&) { return true; });
}

QString DemoProcess::awaitMenu()
{
    return firstWindow({ "--class", "dotwren" }, [this](const QString& window) {
        // The tray's icon is an override-redirect window too, but inside the tray.
        static const QRegularExpression onRoot(R"(Parent window id: \S+ \(the root window\))");
        const QString info = QString::fromUtf8(tryX("xwininfo", { "-id", window, "-stats", "-children" }).out);
        // The menu is the override-redirect window whose parent is the root window.
        return info.contains("Override Redirect State: yes") && onRoot.match(info).hasMatch();
    });
}

QImage DemoProcess::settledCapture(const QString& window)
{
    QImage previous;
    // Captures up to 40 times, 250 ms apart (about 10 seconds), and returns as soon as two
    // captures in a row are equal and non-null; otherwise it returns the last one.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const QImage image = capture(window);
        if (!image.isNull() && image == previous)
            return image;
        previous = image;
        processFor(std::chrono::milliseconds(250));
    }
    return previous;
}

} // namespace dotwren::test
