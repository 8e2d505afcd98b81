#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

// The panes of the print window, in sidebar order.
class Pane {
public:
    enum Value { print, printer, settings };

    constexpr Pane(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static const std::array<Pane, 3> allCases;
    // Any text other than a raw value gives none.
    static std::optional<Pane> fromRawValue(std::string_view raw);

    std::string rawValue() const;
    std::string id() const { return rawValue(); }
    std::string title() const;
    // The symbol's name, which the view toolkit turns into an icon.
    std::string symbol() const;

private:
    Value m_value;
};

} // namespace dotwren
