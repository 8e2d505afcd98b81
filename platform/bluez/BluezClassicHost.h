#pragma once

#include "links/classic/ClassicHost.h"

namespace dotwren {

// The Bluetooth Classic host over BlueZ: the first adapter is the controller, the devices BlueZ
// lists as paired are the paired devices. Each question reads BlueZ's object tree afresh.
class BluezClassicHost : public ClassicHost {
public:
    bool isDenied() override;
    Power controllerPower() override;
    // False when nobody owns org.bluez or there is no system bus.
    bool serviceRunning() override;
    std::vector<std::shared_ptr<ClassicDevice>> pairedDevices() override;
};

} // namespace dotwren
