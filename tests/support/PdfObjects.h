#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren::test {

// A PDF of these objects written by hand, numbered from 1 in order, the first the catalogue, with the
// cross-reference table and trailer for them; trailerExtra goes into the trailer dictionary as it is.
std::vector<std::uint8_t> pdfOf(const std::vector<std::string>& objects, const std::string& trailerExtra = "");

} // namespace dotwren::test
