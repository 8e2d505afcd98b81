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

// The invisible marks that reorder text or break a line: U+200E and U+200F, U+2028 to U+202E and
// U+2066 to U+2069, all three bytes in UTF-8 beginning with 0xE2. Gives the code point, 0 for none.
char32_t formattingMark(std::string_view text, std::size_t i)
{
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2)
        return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    const auto third = static_cast<unsigned char>(text[i + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80)
        return 0;
    const char32_t code = 0x2000 | char32_t(second & 0x3F) << 6 | char32_t(third & 0x3F);
    const bool mark
        = code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    return mark ? code : 0;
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
        } else if (const char32_t mark = formattingMark(text, i)) {
            appendCode(escaped, "\\u", static_cast<unsigned char>(mark >> 8));
            appendCode(escaped, "", static_cast<unsigned char>(mark & 0xFF));
            i += 2;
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
