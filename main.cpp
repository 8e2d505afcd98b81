/*
 * Starts the program: broken pipes are ignored, the Linux platform is installed, then the command
 * line runs with runApp as the application's entry.
 */
#include "app/start/AppStart.h"
#include "core/base/BrokenPipes.h"
#include "jobs/cli/EntryPoint.h"
#include "platform/LinuxPlatform.h"

int main(int argc, char** argv)
{
    dotwren::ignoreBrokenPipes();
    dotwren::installLinuxPlatform();
    return dotwren::runCommandLine(argc, argv, dotwren::runApp);
}
