/*
 * Picks, from a printer's discovered characteristics, the one a job is written to and the one
 * replies are read from. The writer is chosen by ranked rules and the listener then depends on the
 * chosen writer.
 */
#include "links/ble/PrintChannel.h"

#include "links/ble/BLEPrinter.h"
#include "links/ble/BleCharacteristic.h"
#include "links/ble/BleService.h"

#include <functional>

namespace dotwren {

namespace {

bool canWrite(const BleCharacteristic& characteristic)
{
    // True when either write property bit is set.
    return characteristic.properties() & (BleCharacteristic::writeWithoutResponse | BleCharacteristic::write);
}

std::optional<BleUuid> serviceUuid(const BleCharacteristic& characteristic)
{
    const auto service = characteristic.service();
    // A characteristic without a service gives no UUID, which never equals the printer's service
    // UUID.
    return service ? service->uuid() : std::nullopt;
}

} // namespace

std::shared_ptr<BleCharacteristic> PrintChannel::writer(const Characteristics& characteristics)
{
    // The rules go from most to least specific: the printer's known write UUID, then any writable
    // characteristic in the printer's service, then any writable one outside the standard
    // services.
    const std::function<bool(const BleCharacteristic&)> rules[] = {
        [](const BleCharacteristic& c) { return c.uuid() == BLEPrinter::writeUUID(); },
        [](const BleCharacteristic& c) { return canWrite(c) && serviceUuid(c) == BLEPrinter::serviceUUID(); },
        [](const BleCharacteristic& c) {
            // A characteristic outside any known service counts as generic access, which never prints.
            return canWrite(c) && !BLEPrinter::standardServices().contains(serviceUuid(c).value_or(BleUuid("1800")));
        },
    };
    // Rules form the outer loop, so a characteristic passing an earlier rule wins even if it comes
    // later in the list. Among those passing the same rule, list order decides.
    for (const auto& rule : rules)
        for (const auto& characteristic : characteristics)
            if (rule(*characteristic))
                return characteristic;
    // Reached when the list is empty or nothing is writable outside the standard services.
    return nullptr;
}

std::shared_ptr<BleCharacteristic> PrintChannel::listener(
    const Characteristics& characteristics, const BleCharacteristic& writer)
{
    // The known notify UUID is taken from any service, even one other than the writer's.
    for (const auto& characteristic : characteristics)
        if (characteristic->uuid() == BLEPrinter::notifyUUID())
            return characteristic;
    for (const auto& characteristic : characteristics)
        if (characteristic->service() == writer.service() && (characteristic->properties() & BleCharacteristic::notify))
            return characteristic;
    return nullptr;
}

} // namespace dotwren
