#include "BlePlatform.h"

#include <mutex>
#include <stdexcept>

namespace dotwren {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<BlePlatform> platform;
};

Installed& installed()
{
    static Installed value;
    return value;
}

} // namespace

std::shared_ptr<BlePlatform> blePlatform()
{
    Installed& slot = installed();
    std::lock_guard guard(slot.lock);
    if (!slot.platform)
        throw std::logic_error("no Bluetooth LE platform is installed");
    return slot.platform;
}

void installBlePlatform(std::shared_ptr<BlePlatform> platform)
{
    Installed& slot = installed();
    std::lock_guard guard(slot.lock);
    slot.platform = std::move(platform);
}

} // namespace dotwren
