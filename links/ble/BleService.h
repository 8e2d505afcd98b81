#pragma once

#include "links/ble/BleUuid.h"

#include <memory>
#include <optional>
#include <vector>

namespace dotwren {

class BleCharacteristic;

// One GATT service of a connected peripheral.
class BleService {
public:
    virtual ~BleService() = default;

    virtual std::optional<BleUuid> uuid() const = 0;
    // Empty until the characteristics have been discovered.
    virtual std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const = 0;
};

} // namespace dotwren
