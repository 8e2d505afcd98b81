#include "LinuxPlatform.h"

#include "BluezPlatform.h"
#include "FreedesktopNotifications.h"
#include "LinuxDesktopLauncher.h"
#include "SpeechAnnouncer.h"

namespace dotwren {

void installLinuxPlatform()
{
    installBluezPlatform();
    Notifications::install(std::make_shared<FreedesktopNotifications>());
    Announcer::install(std::make_shared<SpeechAnnouncer>());
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    installBluezPlatform();
}

} // namespace dotwren
