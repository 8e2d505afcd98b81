/*
 * Maps the six steps to their raw values, log names and heading numbers; the name table is checked
 * at compile time to be in value order, so caseName() can index it by value.
 */
#include "app/wizard/WizardStep.h"

#include "core/base/EnumRows.h"

namespace dotwren {

namespace {

struct StepName {
    WizardStep::Value value;
    const char* name;
};

constexpr std::array<StepName, 6> names { {
    { WizardStep::welcome, "welcome" },
    { WizardStep::connect, "connect" },
    { WizardStep::labels, "labels" },
    { WizardStep::add, "add" },
    { WizardStep::test, "test" },
    { WizardStep::done, "done" },
} };
static_assert(inValueOrder(names), "a step's name stands at its value");

} // namespace

std::optional<WizardStep> WizardStep::fromRawValue(int raw)
{
    for (const WizardStep step : allCases())
        if (step.rawValue() == raw)
            return step;
    return std::nullopt;
}

const std::array<WizardStep, 6>& WizardStep::allCases()
{
    static const std::array<WizardStep, 6> steps { welcome, connect, labels, add, test, done };
    return steps;
}

std::optional<int> WizardStep::number() const
{
    // Welcome and done have no number; the others use their raw value, so connect is Step 1 and
    // test Step 4.
    if (m_value == welcome || m_value == done)
        return std::nullopt;
    return rawValue();
}

std::string WizardStep::caseName() const { return names[static_cast<std::size_t>(m_value)].name; }

} // namespace dotwren
