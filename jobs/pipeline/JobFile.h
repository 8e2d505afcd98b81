#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dotwren {

// Writes that many jobs, each taken from next as it is written, one after another into the file (a
// plain write, not atomic), so that a long print is never held whole. Returns the bytes written;
// throws Failure "Cannot write <path>" when the file cannot be opened, written or closed, and what
// next throws.
size_t writeJobFile(const std::string& path, size_t count, const std::function<std::vector<std::uint8_t>()>& next);

} // namespace dotwren
