#pragma once

#include "app/wizard/steps/StepView.h"

namespace dotwren {

// The opening page: what Dotwren does and the four steps ahead.
class WelcomeStep : public StepView {
public:
    explicit WelcomeStep(QWidget* parent = nullptr);
};

} // namespace dotwren
