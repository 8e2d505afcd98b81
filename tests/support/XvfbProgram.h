#pragma once

#include "tests/support/XTools.h"

#include <QProcess>
#include <QString>

namespace dotwren::test {

// A test program run on an X server of its own started by xvfb-run. The program reports on standard output;
// its first line is "display D A" (the X display and its authority file). X clients such as xdotool,
// xwininfo and xwd run on that display; "quit" on its standard input ends it.
class XvfbProgram : public XTools {
public:
    // Checks that the X tools are installed, starts the program and reads its display.
    bool start(const QString& program);
    ~XvfbProgram();

    // The rest of the first line of the program's report that starts with prefix; waits for it.
    QString awaitLine(const QString& prefix);
    void send(const QByteArray& line);

private:
    QProcess m_program;
    QString m_output;
};

} // namespace dotwren::test
