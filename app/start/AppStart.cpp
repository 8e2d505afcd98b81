#include "app/start/AppStart.h"

#include "app/kit/Appearance.h"
#include "app/kit/DesktopAppearance.h"
#include "app/start/AppIdentity.h"
#include "app/start/AppWiring.h"
#include "app/start/CantStartAlert.h"
#include "app/start/DemoFolders.h"
#include "app/start/DemoModes.h"
#include "app/start/FirstWindow.h"
#include "app/start/LibraryExit.h"
#include "app/start/LogFile.h"
#include "core/base/Background.h"
#include "core/base/Log.h"
#include "core/base/ProcessEnd.h"
#include "core/settings/Settings.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/server/JobServer.h"
#include "jobs/status/AdapterPowerWatch.h"
#include "jobs/status/AppMode.h"
#include "jobs/system/Setup.h"
#include "links/ble/BLEPrinter.h"
#include "platform/desktop/ApplicationService.h"

#include <QApplication>

#include <memory>

namespace dotwren {

namespace {

bool hasDisplay()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

// The desktop application needs a display, and says so instead of the toolkit's abort.
void requireDisplay()
{
    if (!hasDisplay())
        fail("No display to show Dotwren on. To serve print jobs without one, run: dotwren serve --headless");
}

// Headless, the process needs no display.
std::unique_ptr<QCoreApplication> makeApplication(const Options& opts)
{
    static int argc = 1;
    static char name[] = "dotwren";
    static char* argv[] = { name, nullptr };
    if (opts.headless)
        return std::make_unique<QCoreApplication>(argc, argv);
    auto application = std::make_unique<QApplication>(argc, argv);
    nameApplication();
    return application;
}

// Started from the desktop there is no terminal: the error goes to the log file, and an alert shows it.
[[noreturn]] void tellNotAnswering(const Options& opts)
{
    const std::string message = "Dotwren is already running but does not answer. Quit it, then open Dotwren again.";
    appendLogToFile();
    say("Error: " + message);
    const std::unique_ptr<QCoreApplication> application = makeApplication(opts);
    showCantStartAlert(message);
    // The bus's thread is running by now: the process ends without tearing it down.
    endProcess(1);
}

// A later start hands its files to the running application and ends before it touches the settings
// or the job port. It needs only the session bus: it runs before the toolkit loads its display plugin
// and connects to the display, which on a busy machine took most of the hand-over's time.
void handOverToRunningApplication(const Options& opts)
{
    switch (ApplicationService::claim(opts.files)) {
    case ApplicationService::Claim::handedOver:
        endProcess(0);
    case ApplicationService::Claim::unanswered:
        tellNotAnswering(opts);
    case ApplicationService::Claim::owned:
    case ApplicationService::Claim::noBus:
        return;
    }
}

// Made now, the shared connection is ready before the first job arrives. Whether Bluetooth may be used
// asks bluetoothd, which may hang: the question runs in the background and the start never waits for it.
void prepareSharedPrinter(const Options& opts)
{
    runInBackground("dotwren.share", [opts] {
        if (BLEPrinter::isAuthorized())
            sharedPrinter(opts);
    });
}

// Whether the job port is served; when it is taken, the application shows only the alert, which ends it.
bool startServing(const Options& opts)
{
    if (!opts.dryRunDir)
        Settings::setProfile(opts.profile);
    setAppOptions(opts);
    if (!opts.dryRunDir)
        prepareSharedPrinter(opts);
    // Before the server's thread starts, so that a taken port gets the alert.
    if (!opts.headless) {
        setAppMode(true);
        JobServer::setPortInUseAlert(showCantStartAlert);
        // A demonstration beside the running application leaves the port to it.
        if (isDemonstration(opts))
            return true;
    }
    return JobServer(opts.port, opts).start();
}

// Never destroyed: it watches for the life of the process.
void watchAdapterPower()
{
    static const AdapterPowerWatch* const watch = new AdapterPowerWatch;
    (void)watch;
}

void startDesktopApplication(const Options& opts)
{
    // A tray application goes on when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    if (opts.demoDark)
        Appearance::apply(true);
    else
        new DesktopAppearance(qApp);
    Notifier::shared().setUp();
    if (opts.demoStatus)
        applyDemoStatus(*opts.demoStatus);
    Setup::refreshPrinterInstalled(opts.port);
    // A demonstrated status stays as it is shown; without Bluetooth (a dry run) there is nothing to watch.
    if (!opts.demoStatus && !opts.dryRunDir)
        watchAdapterPower();
    // After the status is known, which the status item shows from its start.
    wireApplication(opts);
    openFirstWindow(opts);
    // Last, so that it runs before the clean-up of what start-up made.
    endQuicklyOnLibraryExit();
}

} // namespace

void runApp(Options opts)
{
    const bool demonstration = !opts.headless && isDemonstration(opts);
    if (!opts.headless) {
        requireDisplay();
        if (demonstration)
            useDemoFolders();
        else
            handOverToRunningApplication(opts);
    }
    const std::unique_ptr<QCoreApplication> application = makeApplication(opts);
    // Qt keeps its first answer: asked now, the login item still names this program after an update
    // replaced its file.
    QCoreApplication::applicationFilePath();
    // Before the job server's thread starts: its first lines, and a taken port's, belong in the file. A
    // demonstration is not the running application and logs to standard error.
    if (!opts.headless && !opts.dryRunDir && !demonstration)
        redirectLogToFile();
    const bool serving = startServing(opts);
    // Headless, the main thread only runs the event loop that the queues post to, until the process is
    // ended; no log file, window, status item or notice exists.
    if (!opts.headless && serving)
        startDesktopApplication(opts);
    QCoreApplication::exec();
    endProcess(0);
}

} // namespace dotwren
