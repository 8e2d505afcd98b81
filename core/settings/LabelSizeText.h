#pragma once

#include "core/settings/LabelSize.h"

#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

// "100x150", "100 x 150 mm", "4x6in" → millimetres; anything else, and sizes that are not
// finite and positive, give nothing.
std::optional<LabelSize> parseSize(std::string_view text);

// The stored and shown form of a size: "100x150", "101.60x152.40".
std::string sizeName(const LabelSize& size);

// 4 x 6 inches where the locale measures in US units, else 100 x 150 mm; evaluated on every use.
LabelSize defaultLabel();

} // namespace dotwren
