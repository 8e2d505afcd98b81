#pragma once

#include "core/base/Uuid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotwren {

// A supported printer model. The facts that differ between models are one row of a table,
// so code branches on a row's fields, never on the model itself.
class PrinterProfile {
public:
    enum Value { munbyn, phomemo241, phomemo520 };

    constexpr PrinterProfile(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    std::string rawValue() const;
    std::string name() const;
    std::string menuName() const;
    std::vector<std::string> namePrefixes() const;
    int maxWidthDots() const;
    int defaultXOffset() const;
    bool usesClassic() const;

    // Whether a Bluetooth Classic device of this name belongs to the profile.
    bool matches(const std::optional<std::string>& deviceName) const;

    static std::optional<PrinterProfile> fromRawValue(std::string_view raw);
    static const std::array<PrinterProfile, 3>& allCases();

    // The stable identifier of a Classic device: its 12 address digits behind a zero prefix.
    static std::optional<Uuid> classicID(std::string_view address);

private:
    Value m_value;
};

} // namespace dotwren
