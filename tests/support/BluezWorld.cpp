#include "BluezWorld.h"

#include "BlePlatform.h"
#include "BluezPlatform.h"
#include "ClassicHost.h"
#include "TimeScale.h"

namespace dotwren::test {

BluezWorld::BluezWorld(std::optional<FakeBluez::Setup> setup, PrivateBus::Policy policy)
    : m_bus(PrivateBus::Kind::system, policy)
{
    setTimeScale(0.05);
    if (setup)
        m_fake = std::make_unique<FakeBluez>(std::move(*setup));
    installBluezPlatform();
}

BluezWorld::~BluezWorld()
{
    installBlePlatform(nullptr);
    ClassicHost::install(nullptr);
    m_fake.reset();
    setTimeScale(1);
}

} // namespace dotwren::test
