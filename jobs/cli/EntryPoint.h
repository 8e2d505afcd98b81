#pragma once

#include "jobs/cli/Commands.h"

namespace dotwren {

// The program: reads the options over the persisted settings and runs the command; gives the
// process's exit status, or hands the process to runApp for good.
int runCommandLine(int argc, char** argv, AppStart runApp);

} // namespace dotwren
