#pragma once

#include "links/base/TimeScale.h"
#include "links/ble/BlePlatform.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"

#include <gtest/gtest.h>

namespace dotwren::test {

// Tests of the Bluetooth LE transport: a fresh simulated radio, and every time-out 50 times shorter.
class SimBleTest : public ::testing::Test {
protected:
    static constexpr double scale = 0.02;

    void SetUp() override
    {
        setTimeScale(scale);
        radio = SimBleRadio::install();
    }

    void TearDown() override
    {
        installBlePlatform(nullptr);
        setTimeScale(1);
    }

    // A MUNBYN-like printer in reach that advertises the name.
    SimBleDevice munbyn(const std::string& name = "ITPP130B-5C2E", int rssi = -55)
    {
        return SimBleDevice::munbyn(name, printer, rssi);
    }

    std::shared_ptr<SimBleRadio> radio;
    std::shared_ptr<SimulatedMunbyn> printer = std::make_shared<SimulatedMunbyn>();
};

} // namespace dotwren::test
