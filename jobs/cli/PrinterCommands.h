#pragma once

#include "jobs/cli/CommandLine.h"

namespace dotwren {

// The commands that reach the printer, run on the main thread to their end. Each throws what the
// file reading or the job pipeline throws.

// print FILE...: one file as one document job; several as one job that prints them one after another.
void printFiles(const CommandLine& line);
// test: the test label for the run's label size, with the run's settings in its footer.
void printTestLabel(const CommandLine& line);
// selftest: the printer's own self-test page.
void printSelfTest(const CommandLine& line);
// scan: the devices found in 10 seconds, one line each on standard output.
void scanDevices(const CommandLine& line);

} // namespace dotwren
