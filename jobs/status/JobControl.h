#pragma once

namespace dotwren {

// The process-wide cancel flag of the running job. The pipeline clears it when a job starts, so a
// cancel raised while nothing prints has no effect on later jobs. Safe from any thread, and cancel()
// from a signal handler.
class JobControl {
public:
    JobControl() = delete;

    static bool isCancelled();
    static void cancel();
    static void reset();
};

} // namespace dotwren
