#pragma once

#include "links/ble/BleUuid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dotwren {

class BleService;

// One GATT characteristic of a connected peripheral.
class BleCharacteristic {
public:
    // The GATT property bits the transport looks at.
    static constexpr std::uint8_t writeWithoutResponse = 0x04;
    static constexpr std::uint8_t write = 0x08;
    static constexpr std::uint8_t notify = 0x10;

    virtual ~BleCharacteristic() = default;

    virtual BleUuid uuid() const = 0;
    // The service it belongs to; absent when the platform no longer knows it.
    virtual std::shared_ptr<BleService> service() const = 0;
    virtual std::uint8_t properties() const = 0;
    // The latest value received; read on the central's queue.
    virtual std::vector<std::uint8_t> value() const = 0;
};

} // namespace dotwren
