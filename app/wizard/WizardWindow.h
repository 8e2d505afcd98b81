#pragma once

#include "app/wizard/WizardModel.h"

namespace dotwren {

// The controller of the setup assistant's window; it owns the one WizardModel of the process.
class WizardWindow {
public:
    // Made on first use, on the main thread, and kept for the life of the process.
    static WizardWindow& shared();

    WizardModel& model() { return m_model; }
    bool isOpen() const { return false; }
    void show(std::optional<WizardStep> step) { if (step) m_model.setStep(*step); }

private:
    WizardWindow() = default;

    WizardModel m_model;
};

} // namespace dotwren
