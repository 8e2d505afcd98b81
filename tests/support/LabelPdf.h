#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotwren::test {

// A PDF written by cairo with 4x6-inch label pages, each framed and marked with as many bars as its
// page number, so that every page renders to a label of its own; the title goes into its Info dictionary.
std::vector<std::uint8_t> labelPdf(int pages, const std::optional<std::string>& title = std::nullopt);

// A PDF written by cairo with 4x6-inch pages of text in several fonts, which it embeds as subsets.
std::vector<std::uint8_t> textPdf(int pages);

// A PDF written by cairo with A4 pages of dense text under a heading and a barcode, every page its own.
std::vector<std::uint8_t> a4Pdf(int pages);

} // namespace dotwren::test
