#pragma once

#include "core/base/Uuid.h"

#include <map>
#include <mutex>

namespace dotwren {

// The newest render ticket of each file, readable from the render queue, so that a render whose ticket
// is already stale when its turn comes is skipped instead of computed and dropped.
class RenderTickets {
public:
    void issue(const Uuid& file, int ticket);
    void forget(const Uuid& file);
    void forgetAll();
    bool isCurrent(const Uuid& file, int ticket) const;

private:
    mutable std::mutex m_lock;
    std::map<Uuid, int> m_newest;
};

} // namespace dotwren
