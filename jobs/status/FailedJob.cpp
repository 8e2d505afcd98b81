#include "jobs/status/FailedJob.h"

#include <mutex>

namespace dotwren {

namespace {

struct FailedJobSlot {
    std::mutex lock;
    std::optional<FailedJob> job;
    std::uint64_t taken = 0;
};

FailedJobSlot& failedJobSlot()
{
    static FailedJobSlot* const slot = new FailedJobSlot;
    return *slot;
}

// A retry that fails again stores the job it ran once more; it keeps its number.
bool isRetryOf(const FailedJob& job, const FailedJob& stored)
{
    return job.title == stored.title && job.content == stored.content;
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
    if (job)
        job->number = slot.job && isRetryOf(*job, *slot.job) ? slot.job->number : ++slot.taken;
    slot.job.swap(job);
}

bool hasFailedJob()
{
    FailedJobSlot& slot = failedJobSlot();
    std::lock_guard guard(slot.lock);
    return slot.job.has_value();
}

std::optional<std::uint64_t> lastFailedJobNumber()
{
    FailedJobSlot& slot = failedJobSlot();
    std::lock_guard guard(slot.lock);
    if (!slot.job)
        return std::nullopt;
    return slot.job->number;
}

} // namespace dotwren
