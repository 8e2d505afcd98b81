#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

namespace dotwren::test {

// What one run of an X client left behind.
struct XClientRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The X clients (xdotool, xwininfo, xwd) run on one X display, as a user's tools would.
class XTools {
public:
    void useDisplay(const QString& display, const QString& authority = {});

    // Runs an X client on the display; returns what it printed and expects it to succeed.
    QByteArray x(const QString& client, const QStringList& arguments);
    // Runs an X client on the display, whatever its exit status.
    XClientRun tryX(const QString& client, const QStringList& arguments);
    QSize windowSize(const QString& window);
    // The window's position on the screen.
    QPoint windowPosition(const QString& window);
    // Waits until the window has that size.
    bool becomes(const QString& window, QSize size);
    // The window captured with xwd; a null image when that fails.
    QImage capture(const QString& window);
    // The whole screen.
    QImage captureScreen();

private:
    QImage captureWith(const QStringList& which);

    QProcessEnvironment m_x;
};

} // namespace dotwren::test
