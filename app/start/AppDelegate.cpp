/*
 * Answers the desktop's requests through the one shared delegate: reopen picks the print window or
 * the assistant, open keeps local files only, and quit goes through mayTerminate before end saves
 * the window's frame and calls terminate.
 */
#include "app/start/AppDelegate.h"

#include "app/models/Pane.h"
#include "app/start/QuitAlert.h"
#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/ProcessEnd.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

namespace dotwren {

AppDelegate& AppDelegate::shared()
{
    // Never destroyed, so it stays usable while the process ends.
    static AppDelegate* const delegate = new AppDelegate;
    return *delegate;
}

AppDelegate::AppDelegate()
    : askToQuit(askToQuitWhilePrinting)
    , terminate([] { endProcess(0); })
{
}

void AppDelegate::reopen()
{
    if (!WizardWindow::shared().isOpen() && (Setup::isComplete() || MainWindow::shared().isOpen()))
        MainWindow::shared().show();
    else
        WizardWindow::shared().show();
}

void AppDelegate::open(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << url;
    // Addresses with no local file among them open nothing.
    if (!files.isEmpty())
        MainWindow::shared().show(Pane::print, files);
}

bool AppDelegate::mayTerminate() { return !StatusCenter::shared().snapshot().busy() || askToQuit(); }

void AppDelegate::quit()
{
    if (mayTerminate())
        end();
}

void AppDelegate::end()
{
    MainWindow::shared().saveFrame();
    terminate();
}

} // namespace dotwren
