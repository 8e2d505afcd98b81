#pragma once

#include "core/settings/LabelSize.h"
#include "core/settings/Options.h"
#include "core/settings/PrinterProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren {

// The one-page test label as a PDF: the page is the label's own size in points, or an A4 sheet with
// the label turned a quarter turn in its top left corner. `settings` are the footer lines.
// The result is empty only when no PDF could be made.
std::vector<std::uint8_t> makeTestPDF(const LabelSize& label, bool onA4, const std::vector<std::string>& settings = {},
    PrinterProfile profile = PrinterProfile::munbyn);

// The standard footer: darkness, speed and crop-and-fit, then how to print from other applications.
std::vector<std::string> testLabelFooter(const Options& options);

} // namespace dotwren
