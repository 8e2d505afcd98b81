#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotwren::test {

// A PDF as an application prints it, written by cairo: 4x6 inch pages (288 x 432 points), each with a
// frame, lines of text, a bar pattern and its page number, so that every page renders differently.
// The title goes into the document's Info dictionary when given.
std::vector<std::uint8_t> labelPDF(int pages = 1, const std::optional<std::string>& title = std::nullopt);

} // namespace dotwren::test
