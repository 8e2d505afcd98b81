#pragma once

#include "core/base/UserError.h"
#include "core/settings/Options.h"
#include "jobs/base/PrintContent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dotwren {

// The fraction 0…1 of a whole job sent; called from inside the link's send, not on the main thread, and
// on the job's own thread just before each label goes out, so 0 comes before the first byte.
using JobProgress = std::function<void(double)>;

// Prints a job from start to end and blocks until its last label is sent: starts rendering a document
// (labels are used as given; a document that cannot be read fails before any connection), then delivers
// the labels and copies label by label, rendering a few ahead of the one sent and writing the previews
// that opts.preview asks for as the labels of the first copy come.
// Returns the number of labels, copies not counted. Keeps the status hub up to date, stores a failed
// job for "Try Again" and clears it after a success. Throws only UserError; a cancelled job throws
// UserError::cancelled and leaves the last error and the stored job as they were.
int runJob(
    const PrintContent& content, const Options& opts, const std::string& title, const JobProgress& progress = {});
int runJob(
    std::vector<std::uint8_t> data, const Options& opts, const std::string& title, const JobProgress& progress = {});

// Sends ready jobs, one per label, as they are: to the dry-run file when opts.dryRun is set, otherwise
// to the printer remembered for the profile, paced 1.2 s apart. Like a job it starts with the cancel
// flag cleared. The status is left at the last label sent; the caller sets it afterwards. Throws what
// the link throws, or a Failure when the dry-run file cannot be written.
void deliver(const std::vector<std::vector<std::uint8_t>>& jobs, const Options& opts, const JobProgress& progress = {});

// What a failed job leaves, as runJob records it: the job kept for "Try Again" (not by a headless run)
// and the error as the last one in the status.
void recordFailedJob(
    const PrintContent& content, const Options& opts, const std::string& title, const UserError& error);

} // namespace dotwren
