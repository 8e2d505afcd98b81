/*
 * Starts Weston's headless backend with a private runtime folder and waits until its socket file
 * appears. Only then does it export XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the Qt platform
 * variables, so programs started later open their windows there. If weston is missing, fails to
 * start or exits early, m_socket stays empty, the environment is left alone and running() is
 * false. The destructor stops the process and restores the environment only when it was changed.
 */
#include "tests/support/HeadlessWeston.h"

#include "tests/support/MainLoop.h"
#include "tests/support/TempHome.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace dotwren::test {

namespace {

// These variables are unset by the destructor; QT_QPA_PLATFORM is restored from m_platform
// instead.
const char* const variables[] = { "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "QT_WAYLAND_TEXT_INPUT_PROTOCOL" };

} // namespace

HeadlessWeston::HeadlessWeston()
{
    if (QStandardPaths::findExecutable("weston").isEmpty())
        return;
    const std::string runtime = makeTempDir("wayland-runtime");
    // The process id in the socket name keeps test processes that run at once apart.
    const std::string socket = "wayland-dotwren-" + std::to_string(getpid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    // Removed so that weston does not start nested inside the parent's Wayland or X display.
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("DISPLAY");
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    m_compositor.start("weston",
        { "--backend=headless-backend.so", "--socket=" + QString::fromStdString(socket), "--idle-time=0",
            "--width=1280", "--height=1024" });
    if (!m_compositor.waitForStarted())
        return;
    const QString path = QString::fromStdString(runtime + "/" + socket);
    const bool up
        = processUntil([&] { return QFileInfo::exists(path) || m_compositor.state() == QProcess::NotRunning; });
    if (!up || m_compositor.state() != QProcess::Running)
        return;
    m_socket = socket;
    // Saved before it is overwritten, for the destructor to put back.
    m_platform = qgetenv("QT_QPA_PLATFORM");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    // A headless compositor has no seat; Qt 6.4's default text input then keeps line edits from painting.
    setenv("QT_WAYLAND_TEXT_INPUT_PROTOCOL", "zwp_text_input_v2", 1);
}

HeadlessWeston::~HeadlessWeston()
{
    if (m_compositor.state() != QProcess::NotRunning) {
        m_compositor.terminate();
        // terminate only asks; after 5 seconds without an exit, the process is killed.
        if (!m_compositor.waitForFinished(5000)) {
            m_compositor.kill();
            m_compositor.waitForFinished();
        }
    }
    // The environment was changed only when the constructor reached its end.
    if (!running())
        return;
    for (const char* variable : variables)
        unsetenv(variable);
    qputenv("QT_QPA_PLATFORM", m_platform);
}

// Channels are merged, so this includes stderr; each call returns only what was not read before.
QString HeadlessWeston::log() { return QString::fromUtf8(m_compositor.readAll()); }

} // namespace dotwren::test
