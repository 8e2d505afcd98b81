#pragma once

#include "links/ble/BleCentralDelegate.h"

#include <memory>

namespace dotwren {

class BleCentral;

// Watches the Bluetooth adapter for the life of the application: whenever the system reports it powered,
// a last error of Bluetooth being off no longer holds and is cleared in every view. A search or a job
// need not run for that. It listens on the job queue, after any job under way: a job that fails while the
// adapter comes on records its error first, and the adapter's report then clears it.
class AdapterPowerWatch : private BleCentralDelegate {
public:
    AdapterPowerWatch();
    ~AdapterPowerWatch() override;
    AdapterPowerWatch(const AdapterPowerWatch&) = delete;
    AdapterPowerWatch& operator=(const AdapterPowerWatch&) = delete;

private:
    void centralManagerDidUpdateState(BleCentralState state) override;
    void centralManagerDidDiscover(
        const std::shared_ptr<BlePeripheral>&, const std::optional<std::string>&, int) override
    {
    }
    void centralManagerDidConnect(const std::shared_ptr<BlePeripheral>&) override { }
    void centralManagerDidFailToConnect(const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>&) override
    {
    }
    void centralManagerDidDisconnectPeripheral(
        const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>&) override
    {
    }

    std::unique_ptr<BleCentral> m_central;
};

// The status hub's last error, when it says Bluetooth is off, is cleared; other errors stay.
void clearBluetoothOffError();

} // namespace dotwren
