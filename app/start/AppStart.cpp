#include "app/start/AppStart.h"

#include "core/settings/Settings.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/server/JobServer.h"
#include "links/ble/BLEPrinter.h"

#include <QCoreApplication>

#include <cstdlib>

namespace dotwren {

void runApp(Options opts)
{
    int qtArgc = 1;
    char qtName[] = "dotwren";
    char* qtArgv[] = { qtName, nullptr };
    QCoreApplication application(qtArgc, qtArgv);
    // Qt keeps its first answer: asked now, the login item still names this program after an update
    // replaced its file.
    QCoreApplication::applicationFilePath();

    if (!opts.dryRunDir)
        Settings::setProfile(opts.profile);
    setAppOptions(opts);
    // Made now, the shared connection is ready before the first job arrives.
    if (!opts.dryRunDir && BLEPrinter::isAuthorized())
        sharedPrinter(opts);
    JobServer(opts.port, opts).start();

    // Until the desktop application exists every run serves jobs headless: the main thread only
    // runs the event loop that the queues post to, until the process is ended.
    QCoreApplication::exec();
    std::exit(0);
}

} // namespace dotwren
