/*
 * Converts identifiers between sixteen bytes and the 36-character hyphenated text, and makes
 * random version 4 identifiers. parse checks the hyphen positions and fills each byte from two hex
 * digits, high nibble first. text writes upper-case digits, with a hyphen before bytes 4, 6, 8 and
 * 10.
 */
#include "core/base/Uuid.h"

#include <random>

namespace dotwren {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid uuid;
    size_t nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        // Even nibbles fill a byte's high half: "A1" gives 0xA0, then 0x01, making 0xA1. The bytes
        // start zeroed, so OR is enough.
        uuid.bytes[nibble / 2] |= static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : value);
        ++nibble;
    }
    return uuid;
}

Uuid Uuid::random()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    Uuid uuid;
    for (auto& byte : uuid.bytes)
        byte = static_cast<std::uint8_t>(generator());
    // Sets the version nibble to 4 and the top two bits of byte 8 to 10, marking the identifier as
    // random.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::string Uuid::text() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace dotwren
