#pragma once

#include <string>
#include <vector>

namespace dotwren::test {

// What one run of a program left behind.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end with the test's environment; a run that outlives the time-out is
// killed and reported with status -1.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 60000);

// The dotwren executable of this build.
ProgramRun runDotwren(const std::vector<std::string>& args);

// Whether the text is exactly one log line "[yyyy-MM-dd HH:mm:ss] " + message.
bool isOneLogLine(const std::string& text, const std::string& message);

} // namespace dotwren::test
