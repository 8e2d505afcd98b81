#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

// A 128-bit identifier of a printer; its text form is upper-case and hyphenated (8-4-4-4-12).
struct Uuid {
    std::array<std::uint8_t, 16> bytes {};

    // Accepts the canonical hyphenated form in either case, nothing else.
    static std::optional<Uuid> parse(std::string_view text);
    static Uuid random();

    std::string text() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace dotwren
