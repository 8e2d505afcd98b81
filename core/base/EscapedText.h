#pragma once

#include <string>
#include <string_view>

namespace dotwren {

// The text with its control characters written out (a line feed as \n, a carriage return as \r, a
// tab as \t, other C0 controls and DEL as \xNN, C1 controls as \u00NN, and the marks that reorder text
// or separate lines, U+200E/F, U+2028 to U+202E and U+2066 to U+2069, as \uNNNN), so that a value from
// outside, such as a document title or a device name, can neither end a line, nor forge another one,
// nor disguise itself, nor send a terminal an escape sequence. The log writes every line so.
std::string escapedControls(std::string_view text);

} // namespace dotwren
