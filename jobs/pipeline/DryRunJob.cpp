/*
 * Saves one dry-run job in the dry-run folder under the base name job-N: the received bytes as
 * .bin and the TSPL commands as .tspl, with the preview option pointed at a .png. It then logs the
 * page count.
 */
#include "jobs/pipeline/DryRunJob.h"

#include "core/base/FileBytes.h"
#include "core/base/Log.h"
#include "jobs/pipeline/JobFile.h"
#include "jobs/pipeline/LabelJobs.h"

namespace dotwren {

void saveDryRunJob(const std::vector<std::uint8_t>& bytes, int number, const Options& opts)
{
    // value() throws when no dry-run folder is set, so this must only be called with one.
    const std::string& folder = opts.dryRunDir.value();
    const std::string base = folder + "/job-" + std::to_string(number);
    writeFileBytes(base + ".bin", bytes);
    Options withPreviews = opts;
    withPreviews.preview = base + ".png";
    LabelJobs jobs { { std::span(bytes) }, withPreviews };
    writeJobFile(base + ".tspl", jobs.total(), [&] { return jobs.next(std::nullopt); });
    say("Job " + std::to_string(number) + ": " + std::to_string(jobs.labels()) + " page(s) saved in " + folder);
}

} // namespace dotwren
