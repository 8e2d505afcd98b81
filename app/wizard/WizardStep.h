#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace dotwren {

// The six steps of the setup assistant, in the order the user walks them.
class WizardStep {
public:
    enum Value { welcome = 0, connect = 1, labels = 2, add = 3, test = 4, done = 5 };

    constexpr WizardStep(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    int rawValue() const { return m_value; }
    // None for any number that is not a step.
    static std::optional<WizardStep> fromRawValue(int raw);
    static const std::array<WizardStep, 6>& allCases();

    // The number the heading shows ("Step 2 of 4"): none for welcome and done.
    std::optional<int> number() const;
    // The case name as the step-time line writes it: "welcome", "connect", …
    std::string caseName() const;

private:
    Value m_value;
};

} // namespace dotwren

template <> struct std::hash<dotwren::WizardStep> {
    std::size_t operator()(dotwren::WizardStep step) const noexcept { return std::hash<int>()(step.rawValue()); }
};
