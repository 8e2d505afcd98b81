/*
 * Builds a characteristic from its BlueZ object path, UUID and flag words, turning the flags into
 * property bits once, at construction. The service is held weakly, so service() gives null once
 * nothing else keeps the service alive.
 */
#include "platform/bluez/BluezGattCharacteristic.h"

#include "platform/bluez/BluezGattService.h"

#include <utility>

namespace dotwren {

BluezGattCharacteristic::BluezGattCharacteristic(
    QString path, BleUuid uuid, const QStringList& flags, const std::shared_ptr<BluezGattService>& service)
    : m_path(std::move(path))
    , m_uuid(uuid)
    , m_properties(propertiesOf(flags))
    , m_service(service)
{
}

std::shared_ptr<BleService> BluezGattCharacteristic::service() const { return m_service.lock(); }

// Unknown flag words add no bit, and a repeated word sets the same bit again. For example, flags
// {"read", "notify"} give 0x02 | notify.
std::uint8_t BluezGattCharacteristic::propertiesOf(const QStringList& flags)
{
    static const std::pair<const char*, std::uint8_t> bits[] = {
        { "broadcast", 0x01 },
        { "read", 0x02 },
        { "write-without-response", BleCharacteristic::writeWithoutResponse },
        { "write", BleCharacteristic::write },
        { "notify", BleCharacteristic::notify },
        { "indicate", 0x20 },
        { "authenticated-signed-writes", 0x40 },
    };
    std::uint8_t properties = 0;
    for (const auto& [flag, bit] : bits)
        if (flags.contains(QLatin1String(flag)))
            properties |= bit;
    return properties;
}

} // namespace dotwren
