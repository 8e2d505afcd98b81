#include "AppStart.h"
#include "EntryPoint.h"
#include "LinuxPlatform.h"

int main(int argc, char** argv)
{
    dotwren::installLinuxPlatform();
    return dotwren::runCommandLine(argc, argv, dotwren::runApp);
}
