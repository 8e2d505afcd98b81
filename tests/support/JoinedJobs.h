#pragma once

#include <cstdint>
#include <vector>

namespace dotwren::test {

// The jobs one after another, as a dry-run file or a printer receives them.
std::vector<std::uint8_t> joinedJobs(const std::vector<std::vector<std::uint8_t>>& jobs);

} // namespace dotwren::test
