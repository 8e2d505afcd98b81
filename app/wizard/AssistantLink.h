#pragma once

#include "app/wizard/WizardStep.h"

#include <functional>
#include <optional>

namespace dotwren {

// The setup assistant's window as the status menu and the print window reach it. The application's
// wiring fills this in at start; an empty one does nothing.
struct AssistantLink {
    // Opens the window or brings it to the front; with a step, moves the assistant there first.
    std::function<void(std::optional<WizardStep>)> show;
};

AssistantLink& assistantLink();

} // namespace dotwren
