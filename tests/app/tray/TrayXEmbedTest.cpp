#include "tests/support/ServeProcess.h"
#include "tests/support/XDisplay.h"

#include <QDir>
#include <QPoint>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dotwren {
namespace {

using namespace test;

// The status item under a real X server with an XEmbed tray, where Qt shows its own menu.
class TrayXEmbedTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!display.running())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(display.startTray());
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Without a session bus nobody offers StatusNotifierItem hosting: Qt uses the XEmbed tray.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void TearDown() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    std::unique_ptr<ServeProcess> start(const std::vector<std::string>& args = {})
    {
        auto tool = std::make_unique<ServeProcess>(DOTWREN_TRAY_BINARY, args);
        EXPECT_TRUE(tool->waitForLogLine("tray available")) << tool->log();
        return tool;
    }

    // The centre of a reported "icon at X Y W H" or "item TEXT at X Y" line.
    static QPoint reportedPoint(ServeProcess& tool, const std::string& what)
    {
        // Each report is written whole, so its line is complete once its start is there.
        if (!tool.waitForLogText(what + " at "))
            return {};
        const QRegularExpression line(
            QRegularExpression::escape(QString::fromStdString(what)) + " at (\\d+) (\\d+)(?: (\\d+) (\\d+))?\\n");
        const QRegularExpressionMatch found = line.match(QString::fromStdString(tool.log()));
        if (!found.hasMatch())
            return {};
        return QPoint(found.captured(1).toInt() + found.captured(3).toInt() / 2,
            found.captured(2).toInt() + found.captured(4).toInt() / 2);
    }

    XDisplay display;
};

TEST_F(TrayXEmbedTest, AClickOnTheIconOpensTheMenuWithItsHeader)
{
    for (const int button : { 1, 3 }) {
        auto tool = start();
        const QPoint icon = reportedPoint(*tool, "icon");
        ASSERT_FALSE(icon.isNull()) << tool->log();
        tool->send("error");
        ASSERT_TRUE(tool->waitForLogLine("error recorded")) << tool->log();
        display.click(icon.x(), icon.y(), button);
        EXPECT_TRUE(tool->waitForLogLine("menu opened, header first: yes, error seen: yes")) << button << tool->log();
        if (button == 1) {
            ASSERT_FALSE(reportedPoint(*tool, "item Quit Dotwren").isNull());
            const QString folder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/tray");
            QDir().mkpath(folder);
            tool->send("grab " + (folder + "/xembed-menu-open.png").toStdString());
            EXPECT_TRUE(tool->waitForLogLine("screen saved")) << tool->log();
        }
        display.key("Escape");
    }
}

TEST_F(TrayXEmbedTest, WithShowMenuTheMenuOpensByItself)
{
    auto tool = start({ "--show-menu" });
    EXPECT_TRUE(tool->waitForLogLine("menu opened, header first: yes, error seen: no")) << tool->log();
}

TEST_F(TrayXEmbedTest, QuitAtIdleReachesTheTermination)
{
    auto tool = start();
    const QPoint icon = reportedPoint(*tool, "icon");
    ASSERT_FALSE(icon.isNull()) << tool->log();
    display.click(icon.x(), icon.y(), 1);
    const QPoint quit = reportedPoint(*tool, "item Quit Dotwren");
    ASSERT_FALSE(quit.isNull()) << tool->log();
    display.click(quit.x(), quit.y(), 1);
    EXPECT_TRUE(tool->waitForLogLine("termination requested")) << tool->log();
}

} // namespace
} // namespace dotwren
