/*
 * Keeps paired devices in the order pair adds them and hands them to the transport as base-class
 * pointers; installed makes a host and registers it process-wide.
 */
#include "tests/support/SimClassicHost.h"

namespace dotwren::test {

std::vector<std::shared_ptr<ClassicDevice>> SimClassicHost::pairedDevices()
{
    return { devices.begin(), devices.end() };
}

std::shared_ptr<SimClassicDevice> SimClassicHost::pair(SimClassicDevice::Setup setup)
{
    devices.push_back(std::make_shared<SimClassicDevice>(std::move(setup)));
    return devices.back();
}

std::shared_ptr<SimClassicHost> SimClassicHost::installed()
{
    auto host = std::make_shared<SimClassicHost>();
    ClassicHost::install(host);
    return host;
}

} // namespace dotwren::test
