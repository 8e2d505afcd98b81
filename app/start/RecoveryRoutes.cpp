#include "app/start/RecoveryRoutes.h"

#include "app/tray/RecoveryDispatch.h"
#include "app/window/RecoveryHook.h"
#include "jobs/notices/Notifier.h"

namespace dotwren {

void routeRecoveries()
{
    Notifier::shared().onRecovery = handle;
    setRecoveryHook(handle);
}

} // namespace dotwren
