#pragma once

#include <optional>
#include <string_view>

namespace dotwren {

// The whole text as one decimal integer with an optional leading "+" or "-"; nothing for anything
// else, including values beyond 64 bits.
std::optional<long long> readInteger(std::string_view text);

// The whole text as one number with an optional leading "+" or "-", fraction and exponent; infinities
// and NaN are read as well, so callers that need a finite value check for it. The decimal point is
// always a point, whatever the process locale says.
std::optional<double> readDecimal(std::string_view text);

} // namespace dotwren
