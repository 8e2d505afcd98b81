/*
 * Turns bytes received from a Phomemo printer into one log string in three passes. readable makes
 * every byte printable. replacedAll swaps the hex forms of the two acknowledgements for [ok] and
 * [again]. foldedOks then counts long runs of [ok].
 */
#include "core/phomemo/PhomemoTranscript.h"

#include <cstdio>
#include <string_view>

namespace dotwren {

namespace {

std::string readable(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            text += " / ";
        } else if (byte < 0x20 || byte > 0x7D) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", byte);
            text += hex;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string replacedAll(const std::string& text, std::string_view from, std::string_view to)
{
    std::string result;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result += to;
    }
    result.append(text, start);
    return result;
}

// Folds every run of three or more "[ok]" into "[ok] ×N", leftmost run first.
std::string foldedOks(const std::string& text)
{
    constexpr std::string_view ok = "[ok]";
    std::string result;
    std::size_t position = 0;
    // At each position the consecutive "[ok]" are counted. A run of three or more collapses, so
    // four in a row become "[ok]" followed by a multiplication sign and 4. A shorter run is copied
    // one character at a time.
    while (position < text.size()) {
        std::size_t count = 0;
        while (std::string_view(text).substr(position + count * ok.size()).starts_with(ok))
            ++count;
        if (count >= 3) {
            result += "[ok] \u00D7" + std::to_string(count);
            position += count * ok.size();
        } else {
            result += text[position];
            ++position;
        }
    }
    return result;
}

} // namespace

std::string phomemoTranscript(std::span<const std::uint8_t> bytes)
{
    std::string text = replacedAll(readable(bytes), "<7e><01><7e>", "[ok]");
    text = foldedOks(replacedAll(text, "<7e><00><7e>", "[again]"));
    // Empty input, and input made only of carriage returns, logs as "nothing".
    return text.empty() ? "nothing" : text;
}

} // namespace dotwren
