/*
 * Keeps the one program-wide DesktopLauncher in a function-local Installed slot that the getter
 * and setter share.
 */
#include "DesktopLauncher.h"

#include "Installed.h"

namespace dotwren {

namespace {

Installed<DesktopLauncher>& installed()
{
    static Installed<DesktopLauncher> slot;
    return slot;
}

} // namespace

std::shared_ptr<DesktopLauncher> desktopLauncher() { return installed().get(); }

void setDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher) { installed().set(std::move(launcher)); }

} // namespace dotwren
