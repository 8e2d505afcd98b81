#include "app/start/AppStart.h"

#include "app/kit/Appearance.h"
#include "app/start/AppDelegate.h"
#include "app/start/AppIdentity.h"
#include "app/start/DemoModes.h"
#include "app/start/FirstWindow.h"
#include "app/start/LibraryExit.h"
#include "app/start/LogFile.h"
#include "app/start/PortInUseAlert.h"
#include "app/start/QuitSignals.h"
#include "app/start/RecoveryRoutes.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuController.h"
#include "app/tray/Termination.h"
#include "app/window/MainWindow.h"
#include "core/base/Log.h"
#include "core/base/ProcessEnd.h"
#include "core/base/WorkQueue.h"
#include "core/settings/Settings.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/server/JobServer.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "links/ble/BLEPrinter.h"
#include "platform/desktop/ApplicationService.h"

#include <QApplication>
#include <QSessionManager>

#include <chrono>
#include <future>
#include <memory>

namespace dotwren {

namespace {

// A bluetoothd that hangs must not hold up the start; a late answer counts as not yet authorized.
constexpr std::chrono::milliseconds authorizationWait { 500 };

bool hasDisplay()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

// Headless, the process needs no display; the desktop application does, and says so instead of the
// toolkit's abort.
std::unique_ptr<QCoreApplication> makeApplication(const Options& opts)
{
    static int argc = 1;
    static char name[] = "dotwren";
    static char* argv[] = { name, nullptr };
    if (opts.headless)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!hasDisplay())
        fail("No display to show Dotwren on. To serve print jobs without one, run: dotwren serve --headless");
    auto application = std::make_unique<QApplication>(argc, argv);
    nameApplication();
    return application;
}

// A later start hands its files to the running application and ends before it touches the settings
// or the job port.
void handOverToRunningApplication(const Options& opts)
{
    switch (ApplicationService::claim(opts.files)) {
    case ApplicationService::Claim::handedOver:
        endProcess(0);
    case ApplicationService::Claim::unanswered:
        // The bus's thread is running by now: the process ends without tearing it down.
        say("Error: Dotwren is already running but does not answer. Quit it, then open Dotwren again.");
        endProcess(1);
    case ApplicationService::Claim::owned:
    case ApplicationService::Claim::noBus:
        return;
    }
}

bool bluetoothAuthorized()
{
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> authorized = answer->get_future();
    runInBackground([answer] { answer->set_value(BLEPrinter::isAuthorized()); });
    return authorized.wait_for(authorizationWait) == std::future_status::ready && authorized.get();
}

// Whether the job port is served; when it is taken, the application shows only the alert, which ends it.
bool startServing(const Options& opts)
{
    if (!opts.dryRunDir)
        Settings::setProfile(opts.profile);
    setAppOptions(opts);
    // Made now, the shared connection is ready before the first job arrives.
    if (!opts.dryRunDir && bluetoothAuthorized())
        sharedPrinter(opts);
    // Before the server's thread starts, so that a taken port gets the alert.
    if (!opts.headless) {
        setAppMode(true);
        JobServer::setPortInUseAlert(showPortInUseAlert);
    }
    return JobServer(opts.port, opts).start();
}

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

void installDelegate()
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

void startDesktopApplication(const Options& opts)
{
    // A tray application goes on when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    installDelegate();
    if (opts.demoDark)
        Appearance::apply(true);
    Notifier::shared().setUp();
    routeRecoveries();
    if (opts.demoStatus)
        applyDemoStatus(*opts.demoStatus);
    Setup::refreshPrinterInstalled(opts.port);
    // The print window's controller links the assistant and the status menu to it.
    MainWindow::shared();
    setMenuController(new MenuBarController(opts));
    openFirstWindow(opts);
    // Last, so that it runs before the clean-up of what start-up made.
    endQuicklyOnLibraryExit();
}

} // namespace

void runApp(Options opts)
{
    const std::unique_ptr<QCoreApplication> application = makeApplication(opts);
    // Qt keeps its first answer: asked now, the login item still names this program after an update
    // replaced its file.
    QCoreApplication::applicationFilePath();
    if (!opts.headless) {
        handOverToRunningApplication(opts);
        // Before the job server's thread starts: its first lines, and a taken port's, belong in the file.
        if (!opts.dryRunDir)
            redirectLogToFile();
    }
    const bool serving = startServing(opts);
    // Headless, the main thread only runs the event loop that the queues post to, until the process is
    // ended; no log file, window, status item or notice exists.
    if (!opts.headless && serving)
        startDesktopApplication(opts);
    QCoreApplication::exec();
    endProcess(0);
}

} // namespace dotwren
