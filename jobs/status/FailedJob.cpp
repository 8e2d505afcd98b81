#include "jobs/status/FailedJob.h"

#include <mutex>

namespace dotwren {

namespace {

struct FailedJobSlot {
    std::mutex lock;
    std::optional<FailedJob> job;
};

FailedJobSlot& failedJobSlot()
{
    static FailedJobSlot* const slot = new FailedJobSlot;
    return *slot;
}

} // namespace

std::optional<FailedJob> lastFailedJob()
{
    FailedJobSlot& slot = failedJobSlot();
    std::lock_guard guard(slot.lock);
    return slot.job;
}

void setLastFailedJob(std::optional<FailedJob> job)
{
    FailedJobSlot& slot = failedJobSlot();
    // The old job is released after the lock, so a large document is not freed while holding it.
    std::lock_guard guard(slot.lock);
    slot.job.swap(job);
}

bool hasFailedJob()
{
    FailedJobSlot& slot = failedJobSlot();
    std::lock_guard guard(slot.lock);
    return slot.job.has_value();
}

} // namespace dotwren
