/*
 * Wraps one service layout of a simulated device. Its uuid comes from the layout, and its
 * characteristics list stays empty until discoverCharacteristics builds one SimBleCharacteristic
 * for each characteristic in the layout, in layout order. Each characteristic keeps a weak
 * reference back to its service.
 */
#pragma once

#include "links/ble/BleService.h"
#include "tests/support/SimBleCharacteristic.h"
#include "tests/support/SimBleDevice.h"

namespace dotwren::test {

// A service as the simulated peripheral reports it: its characteristics appear once discovered.
class SimBleService : public BleService, public std::enable_shared_from_this<SimBleService> {
public:
    explicit SimBleService(SimGattService layout)
        : m_layout(std::move(layout))
    {
    }

    std::optional<BleUuid> uuid() const override { return m_layout.uuid; }
    std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const override
    {
        // Copies the pointers, converting them to the base type the transport expects.
        return { m_characteristics.begin(), m_characteristics.end() };
    }
    const std::vector<std::shared_ptr<SimBleCharacteristic>>& simulated() const { return m_characteristics; }

    void discoverCharacteristics()
    {
        // A second discovery replaces every characteristic object, so pointers the transport kept
        // from an earlier discovery are no longer in the list.
        m_characteristics.clear();
        for (const SimGattCharacteristic& characteristic : m_layout.characteristics)
            m_characteristics.push_back(std::make_shared<SimBleCharacteristic>(
                characteristic.uuid, characteristic.properties, weak_from_this()));
    }

private:
    SimGattService m_layout;
    std::vector<std::shared_ptr<SimBleCharacteristic>> m_characteristics;
};

} // namespace dotwren::test
