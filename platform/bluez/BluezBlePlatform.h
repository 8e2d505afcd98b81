#pragma once

#include "links/ble/BlePlatform.h"

namespace dotwren {

// Bluetooth LE through BlueZ on the system bus. Bluetooth counts as allowed while org.bluez answers
// and as denied when the bus policy refuses us; the paired devices are those BlueZ lists as paired.
class BluezBlePlatform : public BlePlatform {
public:
    BleAuthorization authorization() const override;
    std::vector<std::optional<std::string>> pairedDeviceNames() const override;
    // False when nobody owns org.bluez or there is no system bus.
    bool serviceRunning() const override;
    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate& delegate, SerialQueue& queue) override;
};

} // namespace dotwren
