#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dotwren::test {

// The text as a gzip file, as an SVGZ drawing is stored.
std::vector<std::uint8_t> gzipped(std::string_view text);

} // namespace dotwren::test
