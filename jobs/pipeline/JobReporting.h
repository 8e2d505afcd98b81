#pragma once

#include "core/base/UserError.h"
#include "core/settings/Options.h"
#include "jobs/base/PrintContent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dotwren {

// Runs a job, logs its result and tells the user: a spoken note, and on failure a notice that offers
// the remedy (desktop application only). A cancelled job is only logged. Never throws; true when the
// job printed.
bool runJobReporting(const PrintContent& content, const Options& opts, const std::string& title);
void runJobReporting(std::vector<std::uint8_t> data, const Options& opts, const std::string& title);

// Tells the user of a job that was dropped before it could run, as a failed job is told: the last
// error in the status, a notice without buttons (nothing in Dotwren mends it) and a spoken note
// (desktop application only). No job is kept for "Try Again", as its bytes were not kept.
void reportDroppedJob(const UserError& error);

// Runs the stored failed job again on the job queue; nothing when none is stored. The retry's own
// outcome clears or replaces the stored job. When it prints, printed gets the job's number, on the job queue.
void retryLastFailedJob(std::function<void(std::uint64_t)> printed = {});

} // namespace dotwren
