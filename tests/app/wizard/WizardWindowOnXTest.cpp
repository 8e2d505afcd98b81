#include "app/kit/Appearance.h"
#include "app/wizard/StripBackground.h"
#include "tests/support/MainLoop.h"
#include "tests/support/XvfbProgram.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// The assistant as a real window on an X server started by xvfb-run, driven with xdotool as a user would.
class WizardWindowOnXTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_assistant.start(DOTWREN_ASSISTANT_BINARY));
        m_window = awaitLine("window ");
        ASSERT_FALSE(m_window.isEmpty());
    }

    QString awaitLine(const QString& prefix) { return m_assistant.awaitLine(prefix); }
    QByteArray x(const QString& program, const QStringList& arguments) { return m_assistant.x(program, arguments); }
    QSize windowSize() { return m_assistant.windowSize(m_window); }
    bool becomes(QSize size) { return m_assistant.becomes(m_window, size); }

    test::XvfbProgram m_assistant;
    QString m_window;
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

    const QImage image = m_assistant.capture(m_window);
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
