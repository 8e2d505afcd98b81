#include "BluezPlatform.h"

#include "BluezBlePlatform.h"
#include "BluezClassicHost.h"
#include "BluezObjects.h"

namespace dotwren {

void installBluezPlatform()
{
    registerBluezTypes();
    installBlePlatform(std::make_shared<BluezBlePlatform>());
    ClassicHost::install(std::make_shared<BluezClassicHost>());
}

} // namespace dotwren
