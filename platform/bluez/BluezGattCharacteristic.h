/*
 * Holds one characteristic's object path, UUID, property bits and last stored value. It refers
 * weakly to the service it belongs to, so it does not keep that service alive.
 */
#pragma once

#include "links/ble/BleCharacteristic.h"

#include <QString>
#include <QStringList>

namespace dotwren {

class BluezGattService;

// A GattCharacteristic1 object of a service.
class BluezGattCharacteristic : public BleCharacteristic {
public:
    BluezGattCharacteristic(
        QString path, BleUuid uuid, const QStringList& flags, const std::shared_ptr<BluezGattService>& service);

    BleUuid uuid() const override { return m_uuid; }
    std::shared_ptr<BleService> service() const override;
    std::uint8_t properties() const override { return m_properties; }
    std::vector<std::uint8_t> value() const override { return m_value; }

    const QString& path() const { return m_path; }
    // The value is only what the owner last stored here. value() returns a copy of it and makes no
    // call to BlueZ.
    void setValue(std::vector<std::uint8_t> value) { m_value = std::move(value); }

    // The GATT property bits of BlueZ's flag words.
    static std::uint8_t propertiesOf(const QStringList& flags);

private:
    QString m_path;
    BleUuid m_uuid;
    std::uint8_t m_properties;
    std::weak_ptr<BluezGattService> m_service;
    std::vector<std::uint8_t> m_value;
};

} // namespace dotwren
