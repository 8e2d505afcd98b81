#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

namespace dotwren::test {

// A test program run on an X server of its own started by xvfb-run. The program reports on standard output;
// its first line is "display D A" (the X display and its authority file). X clients such as xdotool,
// xwininfo and xwd run on that display; "quit" on its standard input ends it.
class XvfbProgram {
public:
    // Checks that the X tools are installed, starts the program and reads its display.
    bool start(const QString& program);
    ~XvfbProgram();

    // The rest of the first line of the program's report that starts with prefix; waits for it.
    QString awaitLine(const QString& prefix);
    void send(const QByteArray& line);

    // Runs an X client on the program's display; returns what it printed.
    QByteArray x(const QString& client, const QStringList& arguments);
    QSize windowSize(const QString& window);
    // The window's position on the screen.
    QPoint windowPosition(const QString& window);
    // Waits until the window has that size.
    bool becomes(const QString& window, QSize size);
    // The window captured with xwd; a null image when that fails.
    QImage capture(const QString& window);

private:
    QProcess m_program;
    QProcessEnvironment m_x;
    QString m_output;
};

} // namespace dotwren::test
