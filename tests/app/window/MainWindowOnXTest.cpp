#include "tests/support/DesktopEntry.h"
#include "tests/support/MainLoop.h"
#include "tests/support/XvfbProgram.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// The print window as a real X window on a server started by xvfb-run.
TEST(MainWindowOnXTest, RealWindowClosesWithoutEndingTheProcessAndComesBackInPlace)
{
    XvfbProgram program;
    ASSERT_TRUE(program.start(DOTWREN_PRINT_WINDOW_BINARY));
    const QString window = program.awaitLine("window ");
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(program.becomes(window, { 960, 640 }))
        << program.windowSize(window).width() << "×" << program.windowSize(window).height();
    EXPECT_TRUE(QString::fromUtf8(program.x("xwininfo", { "-id", window })).contains("\"Print labels\""));
    // Docks and task bars find the desktop file, and its icon, by the window's class.
    const QString windowClass = QString::fromUtf8(program.x("xprop", { "-id", window, "WM_CLASS" }));
    EXPECT_TRUE(windowClass.trimmed().endsWith(", \"" + desktopEntry("StartupWMClass") + "\""))
        << windowClass.toStdString();
    // The window draws itself before it is captured.
    processFor(std::chrono::milliseconds(500));
    const QImage image = program.capture(window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(960, 640));
    const QString folder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/main-window");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/x11-print-light.png"));

    program.x("xdotool", { "windowsize", "--sync", window, "1000", "700" });
    program.x("xdotool", { "windowmove", "--sync", window, "150", "120" });
    const QPoint place = program.windowPosition(window);
    EXPECT_EQ(place, QPoint(150, 120));
    // The window takes the move over before it closes and saves its frame.
    EXPECT_TRUE(processUntil([&] {
        program.send("where");
        return program.awaitLine("geometry ") == "150 120 1000 700";
    }));

    program.send("close");
    EXPECT_EQ(program.awaitLine("closed"), "");
    program.send("show");
    const QString again = program.awaitLine("window ");
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(program.becomes(again, { 1000, 700 }))
        << program.windowSize(again).width() << "×" << program.windowSize(again).height();
    EXPECT_EQ(program.windowPosition(again), place);
}

} // namespace
} // namespace dotwren::test
