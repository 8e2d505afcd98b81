#pragma once

#include "app/wizard/WizardModel.h"

#include <functional>
#include <string>
#include <vector>

namespace dotwren::test {

// A printer as a search lists it.
NearbyDevice nearbyPrinter(const std::string& name, int rssi = -55, bool pairedClassic = false);
// n MUNBYN printers, the first the closest.
std::vector<NearbyDevice> nearbyPrinters(int count);

// One state of the setup assistant, set directly on a model as the demonstration modes do.
struct WizardStaging {
    std::string name;
    std::function<void(WizardModel&)> stage;
};

// Every state the assistant can show, step by step.
const std::vector<WizardStaging>& wizardStagings();

// A model in demonstration mode, so that staging it starts nothing.
void prepareDemoModel(WizardModel& model);

} // namespace dotwren::test
