#include "jobs/status/FailedJob.h"

#include "core/base/Guarded.h"

namespace dotwren {

namespace {

struct StoredJob {
    std::optional<FailedJob> job;
    std::uint64_t taken = 0;
};

Guarded<StoredJob>& failedJobSlot()
{
    static auto* const slot = new Guarded<StoredJob>;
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
    return failedJobSlot().with([](const StoredJob& stored) { return stored.job; });
}

void setLastFailedJob(std::optional<FailedJob> job)
{
    // The old job is released after the lock, so a large document is not freed while holding it.
    failedJobSlot().with([&](StoredJob& stored) {
        if (job)
            job->number = stored.job && isRetryOf(*job, *stored.job) ? stored.job->number : ++stored.taken;
        stored.job.swap(job);
    });
}

bool hasFailedJob()
{
    return failedJobSlot().with([](const StoredJob& stored) { return stored.job.has_value(); });
}

std::optional<std::uint64_t> lastFailedJobNumber()
{
    return failedJobSlot().with([](const StoredJob& stored) -> std::optional<std::uint64_t> {
        if (!stored.job)
            return std::nullopt;
        return stored.job->number;
    });
}

} // namespace dotwren
