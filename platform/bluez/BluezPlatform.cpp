#include "platform/bluez/BluezPlatform.h"

#include "platform/bluez/BluezBlePlatform.h"
#include "platform/bluez/BluezClassicHost.h"
#include "platform/bluez/BluezDisconnections.h"
#include "platform/bluez/BluezObjects.h"

#include <QCoreApplication>

#include <cstdlib>

namespace dotwren {

void installBluezPlatform()
{
    registerBluezTypes();
    // The next process must not find our links still closing: the process ends once BlueZ reports
    // them down, whether it returns from main (the application object goes first), exits early or ends
    // at once.
    static const bool waitsAtEnd = [] {
        qAddPostRoutine(&BluezDisconnections::waitForAll);
        return std::atexit(&BluezDisconnections::waitForAll) == 0
            && std::at_quick_exit(&BluezDisconnections::waitForAll) == 0;
    }();
    (void)waitsAtEnd;
    installBlePlatform(std::make_shared<BluezBlePlatform>());
    ClassicHost::install(std::make_shared<BluezClassicHost>());
}

} // namespace dotwren
