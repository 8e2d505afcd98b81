#pragma once

#include "links/ble/BleError.h"

#include <memory>
#include <optional>

namespace dotwren {

class BleCharacteristic;
class BlePeripheral;
class BleService;

// What a peripheral reports to its delegate, always on the central's queue.
class BlePeripheralDelegate {
public:
    virtual ~BlePeripheralDelegate() = default;

    virtual void peripheralDidDiscoverServices(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error)
        = 0;
    virtual void peripheralDidDiscoverCharacteristicsFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleService>& service, const std::optional<BleError>& error)
        = 0;
    // The confirmation of a write with response, or the failure of a write without response.
    virtual void peripheralDidWriteValueFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>& error)
        = 0;
    // Every write without response made before flushWrites has left, or could not (the error).
    virtual void peripheralDidFlushWrites(
        const std::shared_ptr<BlePeripheral>& /*peripheral*/, const std::optional<BleError>& /*error*/)
    {
    }
    // A notification: the characteristic's value holds what arrived.
    virtual void peripheralDidUpdateValueFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>& error)
        = 0;
};

} // namespace dotwren
