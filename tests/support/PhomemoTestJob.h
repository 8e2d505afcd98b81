#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <vector>

namespace dotwren::test {

// A Phomemo job for one label, in BITMAP mode 4 (segmented) or 3, with the default density, speed and
// gap: what the job encoder hands the transport, built here so that link tests need no encoder.
std::vector<std::uint8_t> phomemoTestJob(const MonoBitmap& label, bool segmented);

} // namespace dotwren::test
