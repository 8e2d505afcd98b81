/*
 * Stores the Bluetooth LE platform in its slot and hands it out; installBlePlatform must run
 * before blePlatform, which throws std::logic_error while the slot is empty.
 */
#include "links/ble/BlePlatform.h"

#include "core/base/PlatformSlot.h"

#include <stdexcept>

namespace dotwren {

std::shared_ptr<BlePlatform> blePlatform()
{
    std::shared_ptr<BlePlatform> platform = platformSlot<BlePlatform>().get();
    if (!platform)
        throw std::logic_error("no Bluetooth LE platform is installed");
    return platform;
}

void installBlePlatform(std::shared_ptr<BlePlatform> platform) { platformSlot<BlePlatform>().set(std::move(platform)); }

} // namespace dotwren
