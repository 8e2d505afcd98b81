#pragma once

#include "core/settings/Options.h"

#include <cstdint>
#include <vector>

namespace dotwren {

// Writes one received job's files to the dry-run folder instead of printing it: the bytes as
// job-n.bin, the rendered labels as job-n.png (job-n-1.png, … for several pages) and the printer
// job as job-n.tspl, then logs how many pages were saved. The first failure is thrown; the files
// written before it stay. The folder must exist.
void saveDryRunJob(const std::vector<std::uint8_t>& bytes, int number, const Options& opts);

} // namespace dotwren
