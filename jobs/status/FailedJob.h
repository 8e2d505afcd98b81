#pragma once

#include "core/settings/Options.h"
#include "jobs/pipeline/PrintContent.h"

#include <optional>
#include <string>

namespace dotwren {

// A job that failed for a reason other than cancellation, as it was submitted, kept for "Try Again".
struct FailedJob {
    PrintContent content;
    Options opts;
    std::string title;
};

// The one-slot store of the last failed job; every call copies under the store's lock.
std::optional<FailedJob> lastFailedJob();
void setLastFailedJob(std::optional<FailedJob> job);
bool hasFailedJob();

} // namespace dotwren
