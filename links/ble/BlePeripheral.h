#pragma once

#include "core/base/Uuid.h"
#include "links/ble/BleWriteType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

class BleCharacteristic;
class BlePeripheralDelegate;
class BleService;

// A remote Bluetooth LE device as the central knows it. identifier() and name() may be read on any
// thread; every other member is used on the central's queue, and every request is answered later
// through the delegate, never from inside the call.
class BlePeripheral {
public:
    virtual ~BlePeripheral() = default;

    // Stable for the device, so that a remembered printer is found again.
    virtual Uuid identifier() const = 0;
    virtual std::optional<std::string> name() const = 0;

    virtual void setDelegate(BlePeripheralDelegate* delegate) = 0;

    // All services, then peripheralDidDiscoverServices.
    virtual void discoverServices() = 0;
    virtual std::vector<std::shared_ptr<BleService>> services() const = 0;
    // All characteristics of the service, then peripheralDidDiscoverCharacteristicsFor.
    virtual void discoverCharacteristics(const std::shared_ptr<BleService>& service) = 0;

    // The largest single write of the type, in bytes.
    virtual int maximumWriteValueLength(BleWriteType type) const = 0;
    // The link has room for another write without response now.
    virtual bool canSendWriteWithoutResponse() const = 0;
    // A write with response is confirmed by peripheralDidWriteValueFor; a write without response
    // reaches it only when it failed.
    virtual void writeValue(const std::vector<std::uint8_t>& bytes,
        const std::shared_ptr<BleCharacteristic>& characteristic, BleWriteType type)
        = 0;
    // Answered by peripheralDidFlushWrites once every write without response made before has left
    // for the device, or at once where the platform cannot tell.
    virtual void flushWrites() = 0;
    // Bytes of writes without response not known to have left for the device yet: a flush is
    // getting on while they shrink.
    virtual std::size_t unconfirmedWriteBytes() const = 0;
    // Received values then arrive in peripheralDidUpdateValueFor.
    virtual void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) = 0;
};

} // namespace dotwren
