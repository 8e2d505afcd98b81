#pragma once

#include "core/settings/Options.h"

namespace dotwren {

// Turns the process into the long-running program with the run's options; never returns.
// With --headless it is a bare job server that runs until the process is ended.
[[noreturn]] void runApp(Options opts);

} // namespace dotwren
