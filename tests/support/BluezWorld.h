#pragma once

#include "FakeBluez.h"
#include "PrivateSystemBus.h"

#include <memory>
#include <optional>

namespace dotwren::test {

// A private system bus, a fake BlueZ on it unless there is no setup, and BlueZ installed as the
// process's Bluetooth platform, with time-outs 20 times shorter. Transports made on it must be
// gone before it goes.
class BluezWorld {
public:
    explicit BluezWorld(std::optional<FakeBluez::Setup> setup,
        PrivateSystemBus::Policy policy = PrivateSystemBus::Policy::bluezAllowed);
    ~BluezWorld();

    FakeBluez& fake() { return *m_fake; }

private:
    PrivateSystemBus m_bus;
    std::unique_ptr<FakeBluez> m_fake;
};

} // namespace dotwren::test
