#pragma once

#include "core/base/Recovery.h"

#include <functional>

namespace dotwren {

// The status menu and the print window run the recovery an item or a notice offers through the one
// dispatcher the start-up installs.
// Until one is installed, a recovery does nothing.
void setRecoveryHook(std::function<void(Recovery)> hook);
void runRecovery(Recovery recovery);

} // namespace dotwren
