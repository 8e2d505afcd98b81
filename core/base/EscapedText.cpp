#include "core/base/EscapedText.h"

#include <cstddef>

namespace dotwren {

namespace {

void appendCode(std::string& line, std::string_view lead, unsigned char code)
{
    static constexpr char hex[] = "0123456789abcdef";
    line += lead;
    line += hex[code >> 4];
    line += hex[code & 15];
}

} // namespace

std::string escapedControls(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The C1 controls, U+0080 to U+009F, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) {
            appendCode(escaped, "\\u00", static_cast<unsigned char>(text[++i]));
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendCode(escaped, "\\x", byte);
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

} // namespace dotwren
