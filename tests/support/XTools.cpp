/*
 * Runs X client programs against one chosen display and reads window facts from their output.
 * useDisplay stores DISPLAY, and XAUTHORITY when given, in m_x, which tryX lays over the system
 * environment for every run. x adds a test expectation that the run succeeded. The size, position
 * and capture methods parse xwininfo output or read an xwd file through readXwd. Before useDisplay
 * is called, clients get the inherited DISPLAY.
 */
#include "tests/support/XTools.h"

#include "tests/support/MainLoop.h"
#include "tests/support/XwdImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

namespace dotwren::test {

void XTools::useDisplay(const QString& display, const QString& authority)
{
    m_x.insert("DISPLAY", display);
    // An empty authority leaves XAUTHORITY as it was inherited.
    if (!authority.isEmpty())
        m_x.insert("XAUTHORITY", authority);
}

XClientRun XTools::tryX(const QString& client, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Entries in m_x override system entries of the same name.
    environment.insert(m_x);
    process.setProcessEnvironment(environment);
    process.start(client, arguments);
    // A client still running after 30 seconds fails the test. It is killed, and the run returns a
    // default XClientRun: status -1 and empty output.
    if (!process.waitForFinished(30000)) {
        ADD_FAILURE() << client.toStdString() << " did not end";
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash or a killing signal also gives status -1, so it never counts as success.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

QByteArray XTools::x(const QString& client, const QStringList& arguments)
{
    const XClientRun run = tryX(client, arguments);
    // This failure is not fatal: the test goes on with whatever output there was.
    EXPECT_EQ(run.status, 0) << client.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                             << run.err.toStdString();
    return run.out;
}

QSize XTools::windowSize(const QString& window)
{
    const QString info = QString::fromUtf8(x("xwininfo", { "-id", window }));
    const auto width = QRegularExpression(R"(Width: (\d+))").match(info);
    const auto height = QRegularExpression(R"(Height: (\d+))").match(info);
    // If a field is missing, the capture is empty and toInt gives 0, so a failed xwininfo reads as
    // 0 × 0.
    return { width.captured(1).toInt(), height.captured(1).toInt() };
}

QPoint XTools::windowPosition(const QString& window)
{
    const QString info = QString::fromUtf8(x("xwininfo", { "-id", window }));
    // The optional minus sign admits negative positions for windows partly off the screen.
    const auto left = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+))").match(info);
    const auto top = QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info);
    return { left.captured(1).toInt(), top.captured(1).toInt() };
}

bool XTools::becomes(const QString& window, QSize size)
{
    // Polls up to ten seconds, starting a new xwininfo for each check.
    return processUntil([&] { return windowSize(window) == size; }, std::chrono::seconds(10));
}

QImage XTools::capture(const QString& window) { return captureWith({ "-id", window }); }

QImage XTools::captureScreen() { return captureWith({ "-root" }); }

QImage XTools::captureWith(const QStringList& which)
{
    // A name of its own: captures on several displays run side by side.
    const QString path = QDir::tempPath() + "/capture-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".xwd";
    x("xwd", which + QStringList { "-out", path });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is deleted only after it has been read. If xwd wrote nothing, the open fails and a
    // null image is returned.
    const QImage image = readXwd(file.readAll());
    file.remove();
    return image;
}

} // namespace dotwren::test
