#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dotwren {

// The job title of a document: the first 40 user-perceived characters of its PDF title as written,
// or the fallback when it is not a PDF or its title is missing or blank.
std::string documentTitle(std::span<const std::uint8_t> bytes, const std::string& fallback = "label");

} // namespace dotwren
