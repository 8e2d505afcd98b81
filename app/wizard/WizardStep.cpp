#include "app/wizard/WizardStep.h"

namespace dotwren {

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
    if (m_value == welcome || m_value == done)
        return std::nullopt;
    return rawValue();
}

std::string WizardStep::caseName() const
{
    static const std::array<const char*, 6> names { "welcome", "connect", "labels", "add", "test", "done" };
    return names[static_cast<std::size_t>(m_value)];
}

} // namespace dotwren
