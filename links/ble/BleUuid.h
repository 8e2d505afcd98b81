#pragma once

#include "core/base/Uuid.h"

#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

// A Bluetooth LE service or characteristic identifier. The 16- and 32-bit forms ("180F") stand for
// the full 128-bit value on the Bluetooth base UUID, so "180F" and its long form are equal.
class BleUuid {
public:
    // Accepts 4 or 8 hexadecimal digits, or the hyphenated 128-bit form; either case.
    static std::optional<BleUuid> parse(std::string_view text);
    // For identifiers written in the code; throws std::invalid_argument on a malformed text.
    explicit BleUuid(std::string_view text);

    // The short form when the value lies on the base UUID, else the 128-bit form; upper case.
    std::string text() const;
    const Uuid& full() const { return m_full; }

    bool operator==(const BleUuid&) const = default;
    auto operator<=>(const BleUuid&) const = default;

private:
    explicit BleUuid(const Uuid& full)
        : m_full(full)
    {
    }

    Uuid m_full;
};

} // namespace dotwren
