#pragma once

#include "core/settings/LabelSize.h"
#include "core/settings/PrinterProfile.h"

#include <string>

namespace dotwren {

// The PPD of the CUPS queue: the label sizes as page sizes, and the job handed on as PDF untouched
// so that the job server receives the document itself.
std::string ppd(const LabelSize& defaultLabel, PrinterProfile profile = PrinterProfile::munbyn);

} // namespace dotwren
