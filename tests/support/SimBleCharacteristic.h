/*
 * A characteristic of the simulation, with a fixed identifier, fixed property bits and a value
 * that only setValue changes. Its service is held weakly, so the characteristic does not keep that
 * service alive.
 */
#pragma once

#include "links/ble/BleCharacteristic.h"
#include "links/ble/BleService.h"

namespace dotwren::test {

class SimBleCharacteristic : public BleCharacteristic {
public:
    SimBleCharacteristic(BleUuid uuid, std::uint8_t properties, std::weak_ptr<BleService> service)
        : m_uuid(uuid)
        , m_properties(properties)
        , m_service(std::move(service))
    {
    }

    BleUuid uuid() const override { return m_uuid; }
    // Null once the service is gone.
    std::shared_ptr<BleService> service() const override { return m_service.lock(); }
    std::uint8_t properties() const override { return m_properties; }
    std::vector<std::uint8_t> value() const override { return m_value; }
    void setValue(std::vector<std::uint8_t> value) { m_value = std::move(value); }

private:
    BleUuid m_uuid;
    std::uint8_t m_properties;
    std::weak_ptr<BleService> m_service;
    std::vector<std::uint8_t> m_value;
};

} // namespace dotwren::test
