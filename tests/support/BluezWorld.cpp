/*
 * Sets up and takes down the private system bus, the optional fake BlueZ and the BlueZ platform,
 * scaling time-outs for the world's lifetime.
 */
#include "tests/support/BluezWorld.h"

#include "links/base/TimeScale.h"
#include "links/ble/BlePlatform.h"
#include "links/classic/ClassicHost.h"
#include "platform/bluez/BluezPlatform.h"

namespace dotwren::test {

BluezWorld::BluezWorld(std::optional<FakeBluez::Setup> setup, PrivateBus::Policy policy)
    : m_bus(PrivateBus::Kind::system, policy)
{
    // Set before the fake and the platform exist, so both start with the shortened time-outs.
    setTimeScale(0.05);
    if (setup)
        m_fake = std::make_unique<FakeBluez>(std::move(*setup));
    installBluezPlatform();
}

BluezWorld::~BluezWorld()
{
    // Undoes the constructor in reverse: the platforms go before the fake they talk to, and the
    // time scale is restored last; the bus member is destroyed after this body.
    installBlePlatform(nullptr);
    ClassicHost::install(nullptr);
    m_fake.reset();
    setTimeScale(1);
}

} // namespace dotwren::test
