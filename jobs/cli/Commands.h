#pragma once

#include "jobs/cli/CommandLine.h"

namespace dotwren {

// The start-up of the long-running program (the desktop application or the bare job server);
// it does not return.
using AppStart = void (*)(Options opts);

// Runs the line's command to its end and gives the exit status: 0 done, 1 for a failing command,
// which logs "Error: …", 2 for a command word that is not one of the program's. A command stopped by
// a signal ends the process by that signal, once its links are closed.
int runCommand(CommandLine line, AppStart runApp);

} // namespace dotwren
