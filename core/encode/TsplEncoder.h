#pragma once

#include "core/render/MonoBitmap.h"
#include "core/settings/Options.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dotwren {

// The job that prints one label `copies` times. For a Bluetooth Classic profile this is the Phomemo
// job, segmented as asked or, when nobody asked the printer, as the profile's printers need it;
// otherwise the TSPL job: text header, raw raster, PRINT.
std::vector<std::uint8_t> tsplJob(
    const MonoBitmap& bitmap, const Options& opts, int copies, std::optional<bool> segmented = std::nullopt);

// One job per printed label, copies collated: 1, 2, 3, 1, 2, 3 for three labels and two copies.
std::vector<std::vector<std::uint8_t>> tsplJobs(
    const std::vector<MonoBitmap>& bitmaps, const Options& opts, std::optional<bool> segmented = std::nullopt);

} // namespace dotwren
