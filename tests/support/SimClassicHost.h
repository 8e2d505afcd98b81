#pragma once

#include "links/classic/ClassicHost.h"
#include "tests/support/SimClassicDevice.h"

#include <memory>
#include <vector>

namespace dotwren::test {

// The Bluetooth Classic stack of a test: a controller, its power and permission, and paired devices
// with simulated printers behind them. Tests install it as the process-wide host.
class SimClassicHost : public ClassicHost {
public:
    bool isDenied() override { return denied; }
    Power controllerPower() override { return power; }
    std::vector<std::shared_ptr<ClassicDevice>> pairedDevices() override;

    // Adds a paired device after those already there.
    std::shared_ptr<SimClassicDevice> pair(SimClassicDevice::Setup setup);

    // Makes a host, installs it for the process and returns it.
    static std::shared_ptr<SimClassicHost> installed();

    bool denied = false;
    Power power = Power::on;
    std::vector<std::shared_ptr<SimClassicDevice>> devices;
};

} // namespace dotwren::test
