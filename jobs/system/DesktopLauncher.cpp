/*
 * Hands out and replaces the one process-wide desktop launcher, both calls going through the same
 * platform slot.
 */
#include "jobs/system/DesktopLauncher.h"

#include "core/base/PlatformSlot.h"

namespace dotwren {

std::shared_ptr<DesktopLauncher> desktopLauncher() { return platformSlot<DesktopLauncher>().get(); }

void setDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher)
{
    platformSlot<DesktopLauncher>().set(std::move(launcher));
}

} // namespace dotwren
