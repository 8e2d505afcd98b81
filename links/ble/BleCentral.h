#pragma once

#include "core/base/Uuid.h"
#include "links/ble/BleCentralState.h"
#include "links/ble/BleUuid.h"

#include <memory>
#include <vector>

namespace dotwren {

class BlePeripheral;

// The Bluetooth LE central role of one transport. It is made, used and destroyed on its delegate
// queue; every callback reaches the delegate on that queue, never from inside a call, and none
// arrives once the central is destroyed.
class BleCentral {
public:
    virtual ~BleCentral() = default;

    virtual BleCentralState state() const = 0;

    // Every advertisement of any device is reported until stopScan.
    virtual void scanForPeripherals() = 0;
    virtual void stopScan() = 0;

    // The peripherals the system still knows under the identifier, connected or not.
    virtual std::vector<std::shared_ptr<BlePeripheral>> retrievePeripherals(const Uuid& identifier) = 0;
    // Peripherals already connected to the system that offer the service.
    virtual std::vector<std::shared_ptr<BlePeripheral>> retrieveConnectedPeripherals(const BleUuid& service) = 0;

    // Answered by centralManagerDidConnect or centralManagerDidFailToConnect.
    virtual void connect(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
    // Closes or abandons the connection, also one still being made.
    virtual void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
};

} // namespace dotwren
