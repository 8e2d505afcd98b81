#include "DesktopLauncher.h"

#include <mutex>

namespace dotwren {

namespace {

struct LauncherSlot {
    std::mutex lock;
    std::shared_ptr<DesktopLauncher> launcher;
};

LauncherSlot& slot()
{
    static LauncherSlot instance;
    return instance;
}

} // namespace

DesktopLauncher* desktopLauncher()
{
    std::lock_guard guard(slot().lock);
    return slot().launcher.get();
}

void setDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher)
{
    std::lock_guard guard(slot().lock);
    slot().launcher = std::move(launcher);
}

} // namespace dotwren
