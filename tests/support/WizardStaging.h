#pragma once

#include "app/wizard/WizardModel.h"
#include "tests/support/WizardStateText.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace dotwren {
class WizardView;
}

namespace dotwren::test {

// The connect state a search ends in when it fails with the error.
ConnectState failedWith(const UserError& error);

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

// The assistant's view in a window of the assistant's size, as the application shows it.
struct HostedWizard {
    explicit HostedWizard(WizardModel& model);

    QWidget window;
    WizardView* view;
};

// A model in demonstration mode, so that staging it starts nothing.
void prepareDemoModel(WizardModel& model);

} // namespace dotwren::test
