/*
 * Writes a command's answers to standard output as exact bytes; printLine adds one line break.
 */
#include "jobs/cli/StandardOutput.h"

#include <cstdio>

namespace dotwren {

void printOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void printLine(std::string_view text)
{
    printOut(text);
    printOut("\n");
}

} // namespace dotwren
