/*
 * Converts between byte vectors and readable text for tests: hex parsing, raw text bytes,
 * concatenation and hex formatting for failure messages.
 */
#include "tests/support/ByteText.h"

#include <cstdio>
#include <stdexcept>

namespace dotwren::test {

std::vector<std::uint8_t> hexBytes(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        // Only blanks are skipped, so a pair may span them: "7 E" gives 0x7E.
        if (c == ' ')
            continue;
        digits += c;
        // Each two non-blank characters make one byte: "7E010A" gives 7E, 01, 0A.
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    // A single digit left at the end means the input had an odd count.
    if (!digits.empty())
        throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

std::vector<std::uint8_t> textBytes(std::string_view text) { return { text.begin(), text.end() }; }

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::string hexPairs(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        char pair[4];
        // Four bytes hold two hex digits and the terminator.
        std::snprintf(pair, sizeof pair, "%02X", byte);
        // A blank goes only between pairs, so no bytes give an empty string and one byte gives
        // "7E".
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

} // namespace dotwren::test
