#include "app/start/AppWiring.h"

#include "app/kit/PrintWindowLink.h"
#include "app/kit/RecoveryHook.h"
#include "app/kit/Termination.h"
#include "app/start/AppDelegate.h"
#include "app/start/QuitSignals.h"
#include "app/start/RecoveryDispatch.h"
#include "app/start/SettingsAlerts.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuController.h"
#include "app/window/MainWindow.h"
#include "app/wizard/AssistantLink.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/MainQueue.h"
#include "core/settings/SettingsStore.h"
#include "jobs/notices/Notifier.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/SystemSettings.h"
#include "platform/desktop/ApplicationService.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace dotwren {

namespace {

// A desktop logout while a label prints asks like a quit does; "Cancel" cancels the logout.
void askBeforeLogout(QSessionManager& manager)
{
    if (!StatusCenter::shared().snapshot().busy() || !manager.allowsInteraction())
        return;
    const bool quit = AppDelegate::shared().askToQuit();
    manager.release();
    if (!quit)
        manager.cancel();
}

// A later start, the status menu's Quit, the signals and the session all end through the delegate.
void wireDelegate()
{
    AppDelegate& delegate = AppDelegate::shared();
    if (ApplicationService* service = ApplicationService::running()) {
        service->onActivate = [&delegate] { delegate.reopen(); };
        service->onOpen = [&delegate](const QList<QUrl>& urls) { delegate.open(urls); };
    }
    setTerminationHandler([&delegate] { delegate.quit(); });
    // A logout, a service manager or Ctrl+C in a terminal ends it like a quit, without asking.
    endOnQuitSignals([&delegate] { delegate.end(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, askBeforeLogout);
}

void connectWindows()
{
    MainWindow& printWindow = MainWindow::shared();
    AppModel& model = printWindow.model();
    WizardWindow& assistant = WizardWindow::shared();
    // A printer model chosen in the assistant reaches the print settings and the batch's renders.
    QObject::connect(&assistant.model(), &WizardModel::profileStored, &model, &AppModel::refreshSettings);
    // Every change of the stored label size reaches the batch (the status menu, the Settings pane, the
    // settings file at idle); the assistant shows it from there.
    QObject::connect(&model.batch(), &BatchModel::labelChanged, &assistant.model(), &WizardModel::showStoredLabel);
    // After Done the print window opens on the pane it showed last.
    QObject::connect(&assistant, &WizardWindow::finished, &printWindow, [&printWindow] { printWindow.show(); });
    // The status menu, its keys and a retried job reach the print window, and the status menu and the
    // Printer pane reach the assistant, through these calls.
    printWindowLink() = PrintWindowLink {
        [&printWindow](std::optional<Pane> pane) { printWindow.show(pane); },
        [&printWindow] { printWindow.chooseFiles(); },
        [&model] { model.refreshSettings(); },
        [&model](std::uint64_t number) { model.batch().failedJobPrinted(number); },
    };
    assistantLink() = AssistantLink {
        [&assistant](std::optional<WizardStep> step) { assistant.show(step); },
    };
}

} // namespace

void wireApplication(const Options& opts)
{
    wireDelegate();
    reportUnsavedSettings();
    routeRecoveries();
    wireWindows();
    setMenuController(new MenuBarController(opts));
}

void wireWindows()
{
    static const bool wired = (connectWindows(), true);
    (void)wired;
}

void routeRecoveries()
{
    Notifier::shared().onRecovery = handle;
    setRecoveryHook(handle);
    SystemSettings::setBluetoothUnavailableHandler([] { showBluetoothSettingsAlert(); });
    SystemSettings::setPrintersUnavailableHandler([] { showPrinterSettingsAlert(); });
}

// A setting that did not reach the file is gone on the next read: the user is told at once.
void reportUnsavedSettings()
{
    SettingsStore::setWriteFailureHandler([](const std::string&, const std::string& reason) {
        runOnMain([reason] { showSettingsNotSavedAlert(SettingsStore::path(), reason); });
    });
}

} // namespace dotwren
