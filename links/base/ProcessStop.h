#pragma once

namespace dotwren {

// Raised once when the command line is asked to stop (Ctrl+C, a termination request, a hang-up).
// While no link is up there is no label to stop: a search or a connection under way then ends at
// once with UserError::cancelled, closing an attempt in flight as a failed one is. It is not the
// job's cancel flag, which stops labels and which searches and connections never read; nothing
// lowers it, as the process is ending. Safe to raise from a signal handler.
class ProcessStop {
public:
    ProcessStop() = delete;

    static void raise();
    static bool raised();
};

} // namespace dotwren
