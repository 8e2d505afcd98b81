/*
 * Wraps runJob for the front ends and the job server. runJobReporting turns a job's result or
 * UserError into a log line, a spoken note and, for any failure but a cancellation, a notice.
 * reportDroppedJob records the error of a job that never ran. retryLastFailedJob submits the
 * stored failed job to the job queue again.
 */
#include "jobs/pipeline/JobReporting.h"

#include "core/base/Log.h"
#include "core/base/UserError.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/JobPipeline.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"

namespace dotwren {

namespace {

void tellFailure(const UserError& error, const std::string& title)
{
    Notifier::shared().postFailure(error, title);
    announce("Label didn’t print. " + error.title);
}

} // namespace

bool runJobReporting(const PrintContent& content, const Options& opts, const std::string& title)
{
    try {
        const int labels = runJob(content, opts, title);
        say(title + ": printed " + std::to_string(labels) + " page(s)");
        announce(labels == 1 ? "Label printed" : std::to_string(labels) + " labels printed");
        return true;
    } catch (const UserError& error) {
        say(title + ": " + error.description());
        // A cancellation is recognised by its title, as runJob does, and gets only the log line
        // above.
        if (error.title != UserError::cancelled.title)
            tellFailure(error, title);
        return false;
    }
}

void reportDroppedJob(const UserError& error)
{
    StatusCenter::shared().update([&](StatusCenter::Snapshot& status) {
        status.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), error };
        status.errorSeen = false;
    });
    Notifier::shared().postDropped(error);
    announce("Label didn’t print. " + error.title);
}

void runJobReporting(std::vector<std::uint8_t> data, const Options& opts, const std::string& title)
{
    runJobReporting(PrintContent::document(std::move(data)), opts, title);
}

void retryLastFailedJob(std::function<void(std::uint64_t)> printed)
{
    std::optional<FailedJob> job = lastFailedJob();
    if (!job)
        return;
    // The stored job is moved into the task, so the retry works on its own FailedJob even if a
    // later failure replaces the stored one; printed runs on the queue's thread.
    jobQueue().async([job = std::move(*job), printed = std::move(printed)] {
        if (runJobReporting(job.content, job.opts, job.title) && printed)
            printed(job.number);
    });
}

} // namespace dotwren
