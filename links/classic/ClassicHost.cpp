/*
 * Keeps the process-wide Bluetooth Classic host in a platform slot, read by shared and set by
 * install.
 */
#include "links/classic/ClassicHost.h"

#include "core/base/PlatformSlot.h"

namespace dotwren {

std::shared_ptr<ClassicHost> ClassicHost::shared() { return platformSlot<ClassicHost>().get(); }

void ClassicHost::install(std::shared_ptr<ClassicHost> host) { platformSlot<ClassicHost>().set(std::move(host)); }

} // namespace dotwren
