#pragma once

#include "links/ble/BleCentralState.h"
#include "links/ble/BleError.h"

#include <memory>
#include <optional>
#include <string>

namespace dotwren {

class BlePeripheral;

// What the central reports to its delegate, always on the central's queue.
class BleCentralDelegate {
public:
    virtual ~BleCentralDelegate() = default;

    virtual void centralManagerDidUpdateState(BleCentralState state) = 0;
    // One advertisement seen while scanning: the advertised local name, when there is one, and the signal in dBm.
    virtual void centralManagerDidDiscover(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<std::string>& localName, int rssi)
        = 0;
    virtual void centralManagerDidConnect(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
    virtual void centralManagerDidFailToConnect(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error)
        = 0;
    virtual void centralManagerDidDisconnectPeripheral(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error)
        = 0;
};

} // namespace dotwren
