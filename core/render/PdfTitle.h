#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dotwren {

// The Title entry of a PDF's Info dictionary in UTF-8, or empty when there is none or the bytes are no
// PDF poppler can open.
std::string pdfTitle(std::span<const std::uint8_t> bytes);

} // namespace dotwren
