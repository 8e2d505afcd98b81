#pragma once

#include "tests/support/FakeBluez.h"
#include "tests/support/PrivateBus.h"

#include <memory>
#include <optional>

namespace dotwren::test {

// A private system bus, a fake BlueZ on it unless there is no setup, and BlueZ installed as the
// process's Bluetooth platform, with time-outs 20 times shorter. Transports made on it must be
// gone before it goes.
class BluezWorld {
public:
    explicit BluezWorld(std::optional<FakeBluez::Setup> setup, PrivateBus::Policy policy = PrivateBus::Policy::bluez);
    ~BluezWorld();

    FakeBluez& fake() { return *m_fake; }
    PrivateBus& bus() { return m_bus; }

private:
    PrivateBus m_bus;
    std::unique_ptr<FakeBluez> m_fake;
};

} // namespace dotwren::test
