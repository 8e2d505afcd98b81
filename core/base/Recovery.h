#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

// The one action offered with an error. The raw value travels outside the process
// (notifications, menu items) and is turned back with fromRawValue.
class Recovery {
public:
    enum Value { tryAgain, openBluetoothSettings, openPrivacySettings, changePrinter, runSetup, none };

    constexpr Recovery(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    std::string rawValue() const;
    std::optional<std::string> buttonTitle() const;
    static std::optional<Recovery> fromRawValue(std::string_view raw);

private:
    Value m_value;
};

} // namespace dotwren
