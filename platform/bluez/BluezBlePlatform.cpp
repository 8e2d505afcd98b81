/*
 * Answers the BlePlatform queries by fetching BlueZ's object tree with a blocking call each time,
 * so nothing is cached between queries, and makes a BluezCentral for the transport.
 */
#include "platform/bluez/BluezBlePlatform.h"

#include "platform/bluez/BluezCentral.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"
#include "platform/bluez/BluezObjects.h"

namespace dotwren {

BleAuthorization BluezBlePlatform::authorization() const
{
    // A successful fetch counts as allowed and an access-denied error as denied; any other error,
    // such as BlueZ being absent, leaves it undetermined.
    const BluezFetched fetched = fetchBluezObjects(BluezWait::blocked);
    if (fetched.objects)
        return BleAuthorization::allowedAlways;
    if (isAccessDenied(fetched.error))
        return BleAuthorization::denied;
    return BleAuthorization::notDetermined;
}

// Only an error saying BlueZ is absent counts as not running; other errors still count as running.
bool BluezBlePlatform::serviceRunning() const { return !isBluezAbsent(fetchBluezObjects(BluezWait::blocked).error); }

std::vector<std::optional<std::string>> BluezBlePlatform::pairedDeviceNames() const
{
    const BluezFetched fetched = fetchBluezObjects(BluezWait::blocked);
    std::vector<std::optional<std::string>> names;
    if (!fetched.objects)
        return names;
    for (const QString& path : fetched.objects->pairedDevices()) {
        const QVariant name = fetched.objects->property(path, bluez::device, "Name");
        // A paired device with no Name property still yields an entry, an empty one, so there is
        // one entry per paired device.
        names.push_back(name.isValid() ? std::optional(name.toString().toStdString()) : std::nullopt);
    }
    return names;
}

std::unique_ptr<BleCentral> BluezBlePlatform::makeCentral(BleCentralDelegate& delegate, SerialQueue&)
{
    return std::make_unique<BluezCentral>(delegate);
}

} // namespace dotwren
