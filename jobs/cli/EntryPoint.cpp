/*
 * Reads the arguments over the stored settings into a CommandLine, answers a help request itself,
 * and passes every other run to runCommand.
 */
#include "jobs/cli/EntryPoint.h"

#include "core/base/Failure.h"
#include "core/base/Log.h"
#include "jobs/cli/HelpText.h"
#include "jobs/cli/StandardOutput.h"

#include <cstdio>

namespace dotwren {

int runCommandLine(int argc, char** argv, AppStart runApp)
{
    // With line buffering, each answer line reaches a pipe as soon as it is complete.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CommandLine line;
    try {
        line = CommandLine::read(programArguments(argc, argv), Options::fromSettings());
    } catch (const Failure& failure) {
        fail(failure.description);
    }
    if (line.wantsHelp) {
        printLine(helpText());
        return 0;
    }
    return runCommand(std::move(line), runApp);
}

} // namespace dotwren
