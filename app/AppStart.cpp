#include "AppStart.h"

#include "Settings.h"

#include <QCoreApplication>

#include <cstdlib>

namespace dotwren {

void runApp(Options opts)
{
    int qtArgc = 1;
    char qtName[] = "dotwren";
    char* qtArgv[] = { qtName, nullptr };
    QCoreApplication application(qtArgc, qtArgv);

    if (!opts.dryRunDir)
        Settings::setProfile(opts.profile);
    setAppOptions(opts);

    // Until the desktop application exists every run serves jobs headless: the main thread only
    // runs the event loop that the queues post to.
    QCoreApplication::exec();
    std::exit(0);
}

} // namespace dotwren
