#include "platform/bluez/BluezPlatform.h"

#include "platform/bluez/BluezBlePlatform.h"
#include "platform/bluez/BluezClassicHost.h"
#include "platform/bluez/BluezObjects.h"

namespace dotwren {

void installBluezPlatform()
{
    registerBluezTypes();
    installBlePlatform(std::make_shared<BluezBlePlatform>());
    ClassicHost::install(std::make_shared<BluezClassicHost>());
}

} // namespace dotwren
