#include "app/kit/RecoveryHook.h"

namespace dotwren {

namespace {

// Main thread only, like the views that call it.
std::function<void(Recovery)>& hook()
{
    static std::function<void(Recovery)> installed;
    return installed;
}

} // namespace

void setRecoveryHook(std::function<void(Recovery)> handler) { hook() = std::move(handler); }

void runRecovery(Recovery recovery)
{
    if (hook())
        hook()(recovery);
}

} // namespace dotwren
