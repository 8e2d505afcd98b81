#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace dotwren {

// What the application does when the desktop or a later start asks something of it: come forward,
// open documents, or quit.
class AppDelegate {
public:
    // The one of the process (appDelegate), made on first use on the main thread.
    static AppDelegate& shared();

    // The application was opened again: the print window when setup is complete or that window is
    // open, else the setup assistant; an open assistant comes forward.
    void reopen();
    // Documents handed over: the files among the addresses, in order, on the Print pane.
    void open(const QList<QUrl>& urls);
    // Quits at once at idle; while busy only when the user confirms it. Nothing is cancelled first.
    void quit();
    // Ends the application without asking, saving what it keeps across runs (the print window's frame).
    void end();
    // Whether the application may end now: at idle yes, while busy the user's answer.
    bool mayTerminate();

    // Asks whether to quit while a label prints; true for "Quit and Stop Printing".
    std::function<bool()> askToQuit;
    // Ends the process.
    std::function<void()> terminate;

private:
    AppDelegate();
};

} // namespace dotwren
