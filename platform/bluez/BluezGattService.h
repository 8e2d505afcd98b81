/*
 * Holds one GATT service's D-Bus object path and UUID, plus the characteristics that
 * BluezPeripheral attaches later through setCharacteristics; characteristics() returns a copy of
 * the list of shared pointers.
 */
#pragma once

#include "links/ble/BleService.h"

#include <QString>

namespace dotwren {

class BluezGattCharacteristic;

// A GattService1 object below a connected device.
class BluezGattService : public BleService {
public:
    BluezGattService(QString path, std::optional<BleUuid> uuid)
        : m_path(std::move(path))
        , m_uuid(uuid)
    {
    }

    std::optional<BleUuid> uuid() const override { return m_uuid; }
    std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const override { return m_characteristics; }

    const QString& path() const { return m_path; }
    // Replaces the whole list, so each discovery of this service's characteristics starts fresh
    // instead of appending.
    void setCharacteristics(std::vector<std::shared_ptr<BleCharacteristic>> characteristics)
    {
        m_characteristics = std::move(characteristics);
    }

private:
    QString m_path;
    std::optional<BleUuid> m_uuid;
    std::vector<std::shared_ptr<BleCharacteristic>> m_characteristics;
};

} // namespace dotwren
