/*
 * Flushes all C output streams, then ends through quick_exit.
 */
#include "core/base/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace dotwren {

void endProcess(int status)
{
    std::fflush(nullptr);
    std::quick_exit(status);
}

} // namespace dotwren
