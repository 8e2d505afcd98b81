/*
 * Keeps the process-wide ClassicHost in a function-local static slot; shared returns whatever
 * install set last.
 */
#include "ClassicHost.h"

#include "Installed.h"

namespace dotwren {

namespace {

Installed<ClassicHost>& installed()
{
    static Installed<ClassicHost> slot;
    return slot;
}

} // namespace

std::shared_ptr<ClassicHost> ClassicHost::shared() { return installed().get(); }

void ClassicHost::install(std::shared_ptr<ClassicHost> host) { installed().set(std::move(host)); }

} // namespace dotwren
