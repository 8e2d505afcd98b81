#pragma once

#include "core/settings/Options.h"

#include <string>
#include <vector>

namespace dotwren {

// One run of the program as its arguments ask for it: the command word, the options applied over
// those the run started with, and the remaining arguments.
struct CommandLine {
    std::string command;
    Options opts;
    std::vector<std::string> positional;
    // -h or --help stood among the options; reading stopped there.
    bool wantsHelp = false;

    // Reads the arguments after the program path. The command is "app" when there is none or the
    // first begins with "--"; otherwise the first is the command. Throws Failure for a bad option.
    static CommandLine read(std::vector<std::string> args, Options opts);
};

// The process's arguments after the program path, without those the system adds ("-psn_…").
std::vector<std::string> programArguments(int argc, char** argv);

} // namespace dotwren
