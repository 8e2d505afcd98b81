/*
 * Connects the notifier and the print window's hook to the same handle, and installs the alert as
 * the fallback for a Bluetooth settings program that would not open.
 */
#include "app/start/RecoveryRoutes.h"

#include "app/start/BluetoothSettingsAlert.h"
#include "app/tray/RecoveryDispatch.h"
#include "app/window/RecoveryHook.h"
#include "jobs/notices/Notifier.h"
#include "jobs/system/SystemSettings.h"

namespace dotwren {

void routeRecoveries()
{
    Notifier::shared().onRecovery = handle;
    setRecoveryHook(handle);
    SystemSettings::setBluetoothUnavailableHandler([] { showBluetoothSettingsAlert(); });
}

} // namespace dotwren
