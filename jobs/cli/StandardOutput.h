#pragma once

#include <string_view>

namespace dotwren {

// What a command answers on standard output; everything else goes to the log through say.
void printOut(std::string_view text);
void printLine(std::string_view text);

} // namespace dotwren
