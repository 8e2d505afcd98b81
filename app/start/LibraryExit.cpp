#include "app/start/LibraryExit.h"

#include "core/base/Log.h"
#include "core/base/ProcessEnd.h"

#include <cstdlib>

namespace dotwren {

namespace {

// Runs before the handlers registered earlier (the leak check among them) and before the destruction of
// the objects made earlier; glibc's quick exit from here skips the rest.
void endQuickly(int status, void*)
{
    say("Ended by a library's exit(" + std::to_string(status) + ")");
    endProcess(status);
}

} // namespace

void endQuicklyOnLibraryExit() { ::on_exit(endQuickly, nullptr); }

} // namespace dotwren
