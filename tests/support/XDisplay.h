#pragma once

#include <QProcess>

#include <string>

namespace dotwren::test {

// An X server of the test's own (Xvfb, 1024 x 768) for programs the test starts: DISPLAY names it while
// it runs. The server and the programs started on it are stopped by their process ids at the end.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }

    // Ends the server now, as the end of a session does, under the programs that use it.
    void stopServer();

    // Starts an XEmbed system tray (trayer) along the top right edge; false when none came up.
    bool startTray();

    // Clicks the mouse button at a point of the screen, as a user does (xdotool).
    void click(int x, int y, int button);
    // Presses a key (an X key name such as "Escape").
    void key(const std::string& name);

    // Waits until a window whose title matches the pattern (a regular expression) is shown; its id,
    // empty when none came within the limit.
    std::string waitForWindow(const std::string& titlePattern, int timeoutMs = 60000);
    // Waits until the window is hidden or gone; false when it is still shown at the limit.
    bool waitUntilHidden(const std::string& window, int timeoutMs = 60000);
    // Gives the window the keyboard focus and presses the keys in turn, as a user types them.
    void keysIn(const std::string& window, const QStringList& keys);

private:
    QByteArray xdotool(const QStringList& arguments, int timeoutMs = 30000);

    QProcess m_server;
    QProcess m_tray;
    std::string m_name;
};

} // namespace dotwren::test
