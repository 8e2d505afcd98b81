#include "jobs/pipeline/DryRunJob.h"

#include "core/base/FileBytes.h"
#include "core/base/Log.h"
#include "core/encode/Preview.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"

namespace dotwren {

void saveDryRunJob(const std::vector<std::uint8_t>& bytes, int number, const Options& opts)
{
    const std::string& folder = opts.dryRunDir.value();
    const std::string base = folder + "/job-" + std::to_string(number);
    writeFileBytes(base + ".bin", bytes);
    const std::vector<MonoBitmap> labels = renderDocument(bytes, opts);
    writePreviews(labels, base + ".png");
    std::vector<std::uint8_t> tspl;
    for (const std::vector<std::uint8_t>& job : tsplJobs(labels, opts))
        tspl.insert(tspl.end(), job.begin(), job.end());
    writeFileBytes(base + ".tspl", tspl);
    say("Job " + std::to_string(number) + ": " + std::to_string(labels.size()) + " page(s) saved in " + folder);
}

} // namespace dotwren
