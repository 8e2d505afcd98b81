/*
 * Picks the window to open at start and opens it on the main thread. The checks run in a fixed
 * order, so any demo option wins over a dry run and over the stored setup state. The batch and
 * window demos return after showing because they take the files themselves. Every other case falls
 * through and hands the files to the application delegate.
 */
#include "app/start/FirstWindow.h"

#include "app/start/AppDelegate.h"
#include "app/start/DemoModes.h"
#include "app/start/FileUrls.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/MainQueue.h"
#include "core/settings/Settings.h"

namespace dotwren {

FirstWindow firstWindowFor(const Options& opts)
{
    if (opts.demoWizard)
        return FirstWindow::demoWizard;
    if (opts.demoBatch)
        return FirstWindow::demoBatch;
    if (opts.demoWindow)
        return FirstWindow::demoWindow;
    // Reached only without a demo mode, so a dry-run folder or a finished or dismissed setup means
    // no window.
    if (opts.dryRunDir || Settings::setupFinished() || Settings::setupDismissed())
        return FirstWindow::none;
    return FirstWindow::assistant;
}

void openFirstWindow(const Options& opts)
{
    const FirstWindow window = firstWindowFor(opts);
    // opts is captured by copy because the lambda runs later, after this call has returned.
    runOnMain([window, opts] {
        switch (window) {
        case FirstWindow::demoWizard:
            showDemoWizard(*opts.demoWizard);
            break;
        case FirstWindow::demoBatch:
            showDemoBatch(*opts.demoBatch, opts.files);
            return;
        case FirstWindow::demoWindow:
            showDemoWindow(*opts.demoWindow, opts.files);
            return;
        case FirstWindow::none:
            break;
        case FirstWindow::assistant:
            WizardWindow::shared().show();
            break;
        }
        // A first start with files opens them as the desktop hands documents to a running one.
        if (!opts.files.empty())
            AppDelegate::shared().open(fileUrls(opts.files));
    });
}

} // namespace dotwren
