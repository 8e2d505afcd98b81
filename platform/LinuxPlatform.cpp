/*
 * Installs the Linux implementations at start: the BlueZ Bluetooth platform first, then desktop
 * notifications, spoken announcements and the desktop launcher, each registered for the whole
 * process.
 */
#include "platform/LinuxPlatform.h"

#include "platform/bluez/BluezPlatform.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/desktop/LinuxDesktopLauncher.h"
#include "platform/desktop/SpeechAnnouncer.h"

namespace dotwren {

void installLinuxPlatform()
{
    installBluezPlatform();
    Notifications::install(std::make_shared<FreedesktopNotifications>());
    Announcer::install(std::make_shared<SpeechAnnouncer>());
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
}

} // namespace dotwren
