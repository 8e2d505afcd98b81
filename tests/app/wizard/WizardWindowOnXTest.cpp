#include "app/kit/Appearance.h"
#include "app/wizard/StripBackground.h"
#include "tests/support/MainLoop.h"
#include "tests/support/XwdImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// The assistant as a real window on an X server started by xvfb-run, driven with xdotool as a user would.
class WizardWindowOnXTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : { "xvfb-run", "Xvfb", "xauth", "xdotool", "xwininfo", "xwd" })
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is missing (scripts/setup.sh)";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_assistant.setProcessEnvironment(environment);
        m_assistant.start("xvfb-run", { "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp", DOTWREN_ASSISTANT_BINARY });
        ASSERT_TRUE(m_assistant.waitForStarted());
        const QString display = awaitLine("display ");
        const QStringList parts = display.split(' ');
        ASSERT_EQ(parts.size(), 2) << display.toStdString();
        m_x.insert("DISPLAY", parts[0]);
        m_x.insert("XAUTHORITY", parts[1]);
        m_window = awaitLine("window ");
        ASSERT_FALSE(m_window.isEmpty());
    }

    void TearDown() override
    {
        m_assistant.write("quit\n");
        if (!m_assistant.waitForFinished(10000)) {
            m_assistant.kill();
            m_assistant.waitForFinished();
        }
    }

    // The rest of the first line of the assistant's report that starts with prefix; waits for it.
    QString awaitLine(const QString& prefix)
    {
        QString found;
        test::processUntil(
            [&] {
                m_output += QString::fromUtf8(m_assistant.readAllStandardOutput());
                for (const QString& line : m_output.split('\n'))
                    if (line.startsWith(prefix) && m_output.contains(line + '\n')) {
                        found = line.mid(prefix.size());
                        m_output.remove(0, m_output.indexOf(line) + line.size() + 1);
                        return true;
                    }
                return m_assistant.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(30));
        EXPECT_FALSE(found.isNull()) << "no line " << prefix.toStdString()
                                     << " from the assistant: " << m_assistant.readAllStandardError().toStdString();
        return found;
    }

    // Runs an X client on the assistant's display; returns what it printed.
    QByteArray x(const QString& program, const QStringList& arguments)
    {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(m_x);
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        EXPECT_TRUE(client.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(client.exitCode(), 0) << program.toStdString() << ": " << client.readAllStandardError().toStdString();
        return client.readAllStandardOutput();
    }

    QSize windowSize()
    {
        const QString info = QString::fromUtf8(x("xwininfo", { "-id", m_window }));
        const auto width = QRegularExpression(R"(Width: (\d+))").match(info);
        const auto height = QRegularExpression(R"(Height: (\d+))").match(info);
        return { width.captured(1).toInt(), height.captured(1).toInt() };
    }

    bool becomes(QSize size)
    {
        return test::processUntil([&] { return windowSize() == size; }, std::chrono::seconds(10));
    }

    QProcess m_assistant;
    QProcessEnvironment m_x;
    QString m_window;
    QString m_output;
};

TEST_F(WizardWindowOnXTest, RealWindowTakesKeysAndGrowsForPhomemo)
{
    EXPECT_TRUE(becomes({ 560, 470 })) << windowSize().width() << "×" << windowSize().height();
    EXPECT_EQ(awaitLine("step "), "welcome");
    EXPECT_TRUE(QString::fromUtf8(x("xwininfo", { "-id", m_window })).contains("\"Dotwren Setup\""));

    x("xdotool", { "windowfocus", "--sync", m_window });
    x("xdotool", { "key", "Return" });
    EXPECT_EQ(awaitLine("step "), "connect");

    const QStringList picker = awaitLine("picker ").split(' ');
    ASSERT_EQ(picker.size(), 2);
    x("xdotool", { "mousemove", "--window", m_window, picker[0], picker[1], "click", "1" });
    EXPECT_EQ(awaitLine("menu "), "shown");
    // The open menu starts on the MUNBYN entry; the next one is the first Phomemo.
    x("xdotool", { "key", "Down", "Return" });
    EXPECT_EQ(awaitLine("menu "), "hidden");
    EXPECT_TRUE(becomes({ 560, 560 })) << windowSize().width() << "×" << windowSize().height();
    x("xdotool", { "mousemove", "--window", m_window, "0", "0" });
    // The window draws its new height before it is captured.
    test::processFor(std::chrono::milliseconds(500));

    const QString capture = QDir::tempPath() + "/assistant-" + m_window + ".xwd";
    x("xwd", { "-id", m_window, "-out", capture });
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage image = test::readXwd(file.readAll());
    file.remove();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(560, 560));
    // The status band is drawn at the top in its light colour.
    EXPECT_EQ(image.pixel(4, 4), stripBackground(Appearance::lightPalette()).rgb());
    const QString folder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/wizard");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/x11-connect-phomemo-light.png"));
}

} // namespace
} // namespace dotwren
