/*
 * Maps each recovery to its action. tryAgain retries the last failed job when there is one, and
 * otherwise asks the status menu for a connection check.
 */
#include "app/start/RecoveryDispatch.h"

#include "app/kit/PrintWindowLink.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuController.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/MainQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/status/FailedJob.h"
#include "jobs/system/SystemSettings.h"

namespace dotwren {

void handle(Recovery recovery)
{
    switch (recovery) {
    case Recovery::tryAgain:
        if (hasFailedJob())
            retryLastFailedJob([](std::uint64_t number) {
                runOnMain([number] {
                    if (printWindowLink().failedJobPrinted)
                        printWindowLink().failedJobPrinted(number);
                });
            });
        else if (MenuBarController* controller = menuController())
            // Without the status item the process has no connection check to offer.
            controller->checkConnection();
        return;
    case Recovery::openBluetoothSettings:
    case Recovery::openPrivacySettings:
        SystemSettings::open(recovery);
        return;
    case Recovery::changePrinter:
        WizardWindow::shared().show(WizardStep::connect);
        return;
    case Recovery::runSetup:
        // nullopt opens the assistant without forcing a step, whereas changePrinter goes straight
        // to connect.
        WizardWindow::shared().show(std::nullopt);
        return;
    case Recovery::none:
        return;
    }
}

} // namespace dotwren
