#pragma once

#include "core/settings/Options.h"
#include "jobs/base/PrintContent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dotwren {

// A job that failed for a reason other than cancellation, as it was submitted, kept for "Try Again".
struct FailedJob {
    PrintContent content;
    Options opts;
    std::string title;
    // Given by the store, which numbers the jobs it takes in turn (the same job failing again on a retry
    // keeps its number), so a retry can be told whose job it ran.
    std::uint64_t number = 0;
};

// The one-slot store of the last failed job; every call copies under the store's lock.
std::optional<FailedJob> lastFailedJob();
void setLastFailedJob(std::optional<FailedJob> job);
bool hasFailedJob();
// The number of the stored job, without copying it; none when the store is empty.
std::optional<std::uint64_t> lastFailedJobNumber();

} // namespace dotwren
