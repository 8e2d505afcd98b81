/*
 * Answers each Classic host question by fetching BlueZ's object tree again, waiting with the
 * worker's loop turning. Access denial and BlueZ's absence are read from the fetch error. Power
 * comes from the first adapter, and each paired device path becomes a new device object with its
 * name and address.
 */
#include "platform/bluez/BluezClassicHost.h"

#include "platform/bluez/BluezClassicDevice.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"
#include "platform/bluez/BluezObjects.h"

namespace dotwren {

namespace {

// Every question goes through this fetch, so none of them sees a tree kept from an earlier call.
BluezFetched fetchOnWorker() { return fetchBluezObjects(BluezWait::turningLoop); }

} // namespace

bool BluezClassicHost::isDenied() { return isAccessDenied(fetchOnWorker().error); }

bool BluezClassicHost::serviceRunning() { return !isBluezAbsent(fetchOnWorker().error); }

ClassicHost::Power BluezClassicHost::controllerPower()
{
    const BluezFetched fetched = fetchOnWorker();
    // A fetch that brought back no objects reads as having no controller, whatever its error was.
    if (!fetched.objects)
        return Power::noController;
    const std::optional<QString> adapter = fetched.objects->firstAdapter();
    if (!adapter)
        return Power::noController;
    return fetched.objects->property(*adapter, bluez::adapter, "Powered").toBool() ? Power::on : Power::off;
}

std::vector<std::shared_ptr<ClassicDevice>> BluezClassicHost::pairedDevices()
{
    const BluezFetched fetched = fetchOnWorker();
    std::vector<std::shared_ptr<ClassicDevice>> devices;
    if (!fetched.objects)
        return devices;
    for (const QString& path : fetched.objects->pairedDevices()) {
        // An invalid variant gives a device with no name, rather than a name made from an invalid
        // value.
        const QVariant name = fetched.objects->property(path, bluez::device, "Name");
        devices.push_back(std::make_shared<BluezClassicDevice>(path,
            name.isValid() ? std::optional(name.toString().toStdString()) : std::nullopt,
            fetched.objects->property(path, bluez::device, "Address").toString().toStdString()));
    }
    return devices;
}

} // namespace dotwren
