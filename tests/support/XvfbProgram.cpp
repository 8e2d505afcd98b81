#include "tests/support/XvfbProgram.h"

#include "tests/support/MainLoop.h"
#include "tests/support/XwdImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace dotwren::test {

bool XvfbProgram::start(const QString& program)
{
    for (const char* tool : { "xvfb-run", "Xvfb", "xauth", "xdotool", "xwininfo", "xwd" })
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool << " is missing (scripts/setup.sh)";
            return false;
        }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    m_program.setProcessEnvironment(environment);
    m_program.start("xvfb-run", { "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", program });
    if (!m_program.waitForStarted())
        return false;
    const QStringList parts = awaitLine("display ").split(' ');
    if (parts.size() != 2)
        return false;
    m_x.insert("DISPLAY", parts[0]);
    m_x.insert("XAUTHORITY", parts[1]);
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
                    m_output.remove(0, m_output.indexOf(line) + line.size() + 1);
                    return true;
                }
            return m_program.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    EXPECT_FALSE(found.isNull()) << "no line " << prefix.toStdString()
                                 << " from the program: " << m_program.readAllStandardError().toStdString();
    return found;
}

void XvfbProgram::send(const QByteArray& line) { m_program.write(line + '\n'); }

QByteArray XvfbProgram::x(const QString& client, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_x);
    process.setProcessEnvironment(environment);
    process.start(client, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << client.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << client.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QSize XvfbProgram::windowSize(const QString& window)
{
    const QString info = QString::fromUtf8(x("xwininfo", { "-id", window }));
    const auto width = QRegularExpression(R"(Width: (\d+))").match(info);
    const auto height = QRegularExpression(R"(Height: (\d+))").match(info);
    return { width.captured(1).toInt(), height.captured(1).toInt() };
}

QPoint XvfbProgram::windowPosition(const QString& window)
{
    const QString info = QString::fromUtf8(x("xwininfo", { "-id", window }));
    const auto left = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+))").match(info);
    const auto top = QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info);
    return { left.captured(1).toInt(), top.captured(1).toInt() };
}

bool XvfbProgram::becomes(const QString& window, QSize size)
{
    return processUntil([&] { return windowSize(window) == size; }, std::chrono::seconds(10));
}

QImage XvfbProgram::capture(const QString& window)
{
    const QString path = QDir::tempPath() + "/capture-" + window + ".xwd";
    x("xwd", { "-id", window, "-out", path });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage image = readXwd(file.readAll());
    file.remove();
    return image;
}

} // namespace dotwren::test
