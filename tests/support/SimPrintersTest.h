#pragma once

#include "links/classic/ClassicHost.h"
#include "tests/support/SimBleTest.h"
#include "tests/support/SimClassicHost.h"

namespace dotwren::test {

// Tests that reach printers of either kind: the simulated Bluetooth LE radio and the simulated
// Bluetooth Classic host are both installed, as the program installs the real ones at start.
class SimPrintersTest : public SimBleTest {
protected:
    void SetUp() override
    {
        SimBleTest::SetUp();
        classicHost = SimClassicHost::installed();
    }

    void TearDown() override
    {
        ClassicHost::install(nullptr);
        SimBleTest::TearDown();
    }

    // A paired Phomemo printer behind the simulated host.
    std::shared_ptr<SimClassicDevice> pairPhomemo(const std::string& name, const std::string& address,
        const std::function<void(SimulatedPhomemo::Behaviour&)>& adjust = {})
    {
        SimClassicDevice::Setup setup;
        setup.name = name;
        setup.address = address;
        if (adjust)
            adjust(setup.printer->behaviour);
        return classicHost->pair(std::move(setup));
    }

    std::shared_ptr<SimClassicHost> classicHost;
};

} // namespace dotwren::test
