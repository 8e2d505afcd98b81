#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dotwren {

// Writes that many jobs, each taken from next as it is written, one after another into the file, so
// that a long print is never held whole; the file is replaced only once all are written (see
// OutputFile). Returns the bytes written; throws Failure "Cannot write <path>" when the file cannot
// be opened, written or closed, and what next throws.
size_t writeJobFile(const std::string& path, size_t count, const std::function<std::vector<std::uint8_t>()>& next);

} // namespace dotwren
