/*
 * Converts between text and 128-bit values for Bluetooth LE identifiers. Short 16- and 32-bit
 * texts are widened onto the base UUID, and values that lie on it are written back in their short
 * form.
 */
#include "links/ble/BleUuid.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace dotwren {

namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB: the base of the short forms.
const Uuid& baseUuid()
{
    // Parsed once on first use and kept for the life of the process.
    static const Uuid base = *Uuid::parse("00000000-0000-1000-8000-00805F9B34FB");
    return base;
}

bool isHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool onBase(const Uuid& uuid)
{
    // Compares every byte after the first four, so only the leading 32 bits may differ from the
    // base.
    return std::equal(uuid.bytes.begin() + 4, uuid.bytes.end(), baseUuid().bytes.begin() + 4);
}

} // namespace

std::optional<BleUuid> BleUuid::parse(std::string_view text)
{
    if ((text.size() == 4 || text.size() == 8) && isHex(text)) {
        // The short text is left-padded to eight digits and completed with the base's text after
        // its first eight digits, so "180F" becomes 0000180F on the base.
        const std::string prefix = std::string(8 - text.size(), '0') + std::string(text);
        return BleUuid(*Uuid::parse(prefix + baseUuid().text().substr(8)));
    }
    if (const auto full = Uuid::parse(text))
        return BleUuid(*full);
    return std::nullopt;
}

BleUuid::BleUuid(std::string_view text)
{
    const auto parsed = parse(text);
    if (!parsed)
        throw std::invalid_argument("not a Bluetooth UUID: " + std::string(text));
    m_full = parsed->m_full;
}

std::string BleUuid::text() const
{
    const std::string full = m_full.text();
    if (!onBase(m_full))
        return full;
    // When the top 16 bits are zero, the four digits after them are returned, so 0000180F gives
    // "180F". Otherwise all eight leading digits are returned.
    return m_full.bytes[0] == 0 && m_full.bytes[1] == 0 ? full.substr(4, 4) : full.substr(0, 8);
}

} // namespace dotwren
