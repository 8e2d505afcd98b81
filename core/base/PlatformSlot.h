#pragma once

#include "core/base/Guarded.h"

#include <memory>
#include <type_traits>

namespace dotwren {

// Holds the process-wide implementation of one platform interface: the Linux one installed at start,
// a simulated one in tests, or the stand-in it starts with (none when the interface has no stand-in). Readers keep what
// they got alive while they use it, even if another is installed meanwhile.
template <typename Interface> class PlatformSlot {
public:
    explicit PlatformSlot(std::shared_ptr<Interface> initial = nullptr)
        : m_current(std::move(initial))
    {
    }

    std::shared_ptr<Interface> get() const { return m_current.get(); }

    // The one replaced is released after the lock, as its last reader lets go.
    void set(std::shared_ptr<Interface> implementation) { m_current.exchange(std::move(implementation)); }

private:
    Guarded<std::shared_ptr<Interface>> m_current;
};

// The one slot of an interface, made on first use with its stand-in and never destroyed, since other
// threads may still use it while the process exits.
template <typename Interface, typename StandIn = void> PlatformSlot<Interface>& platformSlot()
{
    if constexpr (std::is_void_v<StandIn>) {
        static auto* const slot = new PlatformSlot<Interface>();
        return *slot;
    } else {
        static auto* const slot = new PlatformSlot<Interface>(std::make_shared<StandIn>());
        return *slot;
    }
}

} // namespace dotwren
