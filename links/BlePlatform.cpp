/*
 * Keeps the one Bluetooth LE platform in a function-local static slot. blePlatform throws
 * logic_error when none is installed, so callers never get null.
 */
#include "BlePlatform.h"

#include "Installed.h"

#include <stdexcept>

namespace dotwren {

namespace {

Installed<BlePlatform>& installed()
{
    static Installed<BlePlatform> slot;
    return slot;
}

} // namespace

std::shared_ptr<BlePlatform> blePlatform()
{
    std::shared_ptr<BlePlatform> platform = installed().get();
    if (!platform)
        throw std::logic_error("no Bluetooth LE platform is installed");
    return platform;
}

void installBlePlatform(std::shared_ptr<BlePlatform> platform) { installed().set(std::move(platform)); }

} // namespace dotwren
