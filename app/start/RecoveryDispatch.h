#pragma once

#include "core/base/Recovery.h"

namespace dotwren {

// Runs an error's recovery: the one dispatch of the notices, the print window and the status menu.
void handle(Recovery recovery);

} // namespace dotwren
