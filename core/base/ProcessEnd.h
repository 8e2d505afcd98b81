#pragma once

namespace dotwren {

// Ends the process at once with the status: output is flushed and the handlers registered with
// at_quick_exit run, but no static object is destroyed. The job server's thread and the serial
// queues' threads may still be running, and destroying them under their feet aborts.
[[noreturn]] void endProcess(int status);

} // namespace dotwren
