#pragma once

#include "tests/support/PrivateBus.h"
#include "tests/support/XTools.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace dotwren::test {

// The real dotwren program started with the arguments in app mode on an X server (Xvfb), session bus, home
// folders and job port of its own, so that several run side by side without handing over to each other.
// With a tray, an XEmbed system tray (trayer) runs on that server before the program starts. The program,
// the tray and the server are ended by their process ids with this.
class DemoProcess : public XTools {
public:
    enum class Tray { none, xembed };

    // With settings, the program starts with them as its settings file (INI text).
    explicit DemoProcess(const QStringList& arguments, Tray tray = Tray::none, const QByteArray& settings = {});
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    // Whether the server, the tray and the program all came up.
    bool started() const { return m_started; }
    // The rest of the first log line whose message starts with the prefix; waits for it, and gives a null
    // text when the program ends or 30 seconds pass first.
    QString awaitLog(const QString& prefix);
    // The id of a shown window with that exact title; waits for it, and gives an empty text when none comes.
    QString awaitWindow(const QString& title);
    // The id of the open popup menu, a shown override-redirect window of the program's own on the screen's
    // root; waits for it.
    QString awaitMenu();
    // The window captured once it stopped changing (drawn, its previews rendered); a null image when it cannot
    // be captured.
    QImage settledCapture(const QString& window);
    // The log file and standard error so far.
    QString log();
    const QString& home() const { return m_home; }

private:
    bool startServer();
    bool startTray();
    QString firstWindow(const QStringList& search, const std::function<bool(const QString&)>& wanted);

    QProcess m_server;
    QProcess m_tray;
    QProcess m_program;
    std::unique_ptr<PrivateBus> m_bus;
    QString m_display;
    QString m_home;
    QString m_stderr;
    bool m_started = false;
};

} // namespace dotwren::test
