#pragma once

#include <string>
#include <string_view>

namespace dotwren {

// The text with its control characters written out (a line feed as \n, a carriage return as \r, a
// tab as \t, other C0 controls and DEL as \xNN, C1 controls as \u00NN), so that a value from outside,
// such as a document title or a device name, can neither end a line, nor forge another one, nor send
// a terminal an escape sequence. The log writes every line so.
std::string escapedControls(std::string_view text);

} // namespace dotwren
