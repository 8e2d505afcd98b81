#include "jobs/status/JobControl.h"

#include <mutex>

namespace dotwren {

namespace {

struct CancelFlag {
    std::mutex lock;
    bool cancelled = false;
};

CancelFlag& cancelFlag()
{
    static CancelFlag* const flag = new CancelFlag;
    return *flag;
}

void setCancelled(bool value)
{
    CancelFlag& flag = cancelFlag();
    std::lock_guard guard(flag.lock);
    flag.cancelled = value;
}

} // namespace

bool JobControl::isCancelled()
{
    CancelFlag& flag = cancelFlag();
    std::lock_guard guard(flag.lock);
    return flag.cancelled;
}

void JobControl::cancel() { setCancelled(true); }

void JobControl::reset() { setCancelled(false); }

} // namespace dotwren
