#pragma once

#include "core/settings/LabelSize.h"
#include "core/settings/Media.h"

namespace dotwren {

// True when the two sizes are less than half a millimetre apart both ways. The gaps are counted in whole
// micrometres, so a size exactly 0.5 mm off never matches, whatever the binary fractions make of it.
bool sameLabelSize(const LabelSize& a, const LabelSize& b);

// The first medium of the table whose size matches the label's, nullptr when none does.
const Media* matchingMedia(const LabelSize& label);

} // namespace dotwren
