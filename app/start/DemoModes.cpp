/*
 * Stages sample states for screenshots by writing sample values into the stored settings, the
 * status center or the shared assistant model, then showing the shared window. Every assistant
 * entry goes through demoModel, which puts the shared model into demonstration mode on the
 * process's printer model before any state is set, and the sample printers follow that model.
 * stageWizard sets states directly for a single still picture. walk instead schedules go() calls
 * on timers, so each step is entered as the user would enter it.
 */
#include "app/start/DemoModes.h"
#include "app/start/FileUrls.h"

#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

#include <QTimer>

#include <chrono>

namespace dotwren {

namespace {

// Shared by the status sample and the first low-energy sample, so the status item and the
// assistant name the same printer.
const std::string firstSampleName = "ITPP130B_4F2A";

// Two MUNBYN printers, the first close by, the second far.
std::vector<NearbyDevice> lowEnergySamples(Uuid firstID)
{
    return { { firstID, firstSampleName, -52, true, false }, { Uuid::random(), "ITPP130B_09C1", -78, true, false } };
}

// A classic-connection model gets one device named after the model with the suffix _1234; any
// other model gets the two low-energy samples. Every ID here is random and fresh on each run.
std::vector<NearbyDevice> sampleDevices(PrinterProfile profile)
{
    if (profile.usesClassic())
        return { { Uuid::random(), profile.name() + "_1234", 0, true, true } };
    return lowEnergySamples(Uuid::random());
}

// The shared assistant model in demonstration mode, on the process's printer model.
WizardModel& demoModel()
{
    // The model is the shared instance, so the demo flag and profile set here stay in place for
    // the window shown afterwards.
    WizardModel& model = WizardWindow::shared().model();
    model.demo = true;
    model.setProfile(appOptions().profile);
    return model;
}

// A mode other than the three leaves the snapshot untouched, which is how "notsetup" shows only
// the setup state. now is read once and captured by value as the time of the error or the job.
void updateStatus(const std::string& mode)
{
    const auto now = std::chrono::system_clock::now();
    if (mode == "printing")
        StatusCenter::shared().update(
            [](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::printing(1, 2, 0.6); });
    else if (mode == "error")
        StatusCenter::shared().update([now](StatusCenter::Snapshot& snapshot) {
            snapshot.lastError = StatusCenter::LastError { now, UserError::printerNotFound };
            snapshot.errorSeen = false;
        });
    else if (mode == "ready")
        StatusCenter::shared().update([now](StatusCenter::Snapshot& snapshot) {
            snapshot.lastJob = StatusCenter::LastJob { now, "order-1234", 1 };
        });
}

// The assistant's states set directly, without the effects of entering a step.
void stageWizard(WizardModel& model, const std::string& mode, const std::vector<NearbyDevice>& devices)
{
    // Built before the branch even for modes that never use it, so devices must not be empty;
    // sampleDevices always returns one or two entries.
    const ConnectState connected { ConnectState::Connected { devices.front().name } };
    if (mode == "connect") {
        model.setStep(WizardStep::connect);
    } else if (mode == "connect-found") {
        model.setStep(WizardStep::connect);
        model.setConnect({ ConnectState::Found { devices } });
        model.setSelected(devices.front().id);
    } else if (mode == "connect-failed") {
        model.setStep(WizardStep::connect);
        model.setConnect({ ConnectState::Failed::of(UserError::printerNotFound) });
    } else if (mode == "labels" || mode == "add") {
        model.setConnect(connected);
        model.setStep(mode == "labels" ? WizardStep::labels : WizardStep::add);
    } else if (mode == "test") {
        model.setConnect(connected);
        model.setAdd({ AddState::Added {} });
        model.setStep(WizardStep::test);
        // The test step opens on its question, with a preview prepared so the picture has
        // something to show.
        model.setTest({ TestState::Ask {} });
        model.preparePreview(false);
    } else if (mode == "done") {
        model.setConnect(connected);
        model.setAdd({ AddState::Added {} });
        model.setStep(WizardStep::done);
    } else {
        model.setStep(WizardStep::welcome);
    }
}

// Every step once, a second apart, each entered as the user would; the log times each appearance.
void walk(WizardModel& model, const std::vector<NearbyDevice>& devices)
{
    // Turned on before any timer fires, so the first step's appearance is timed too.
    setLogAllStepTimes(true);
    model.setConnect({ ConnectState::Connected { devices.front().name } });
    model.setAdd({ AddState::Added {} });
    // Delays in milliseconds from now: connect after 1.5 s, then one step per second until done at
    // 5.5 s. The connect and add states are set up front so each go() finds the earlier steps
    // complete.
    const std::vector<std::pair<int, WizardStep>> steps = { { 1500, WizardStep::connect }, { 2500, WizardStep::labels },
        { 3500, WizardStep::add }, { 4500, WizardStep::test }, { 5500, WizardStep::done } };
    // Each timer has the model as its context, so no step fires once the model is gone.
    for (const auto& [ms, step] : steps)
        QTimer::singleShot(ms, &model, [&model, step] { model.go(step); });
}

Pane paneFor(const std::string& mode)
{
    // rfind at position 0 is a prefix test: "printer", "printer-found" and "printer-failed" all
    // open the Printer pane.
    if (mode.rfind("printer", 0) == 0)
        return Pane::printer;
    return mode == "settings" ? Pane::settings : Pane::print;
}

} // namespace

bool isDemonstration(const Options& opts)
{
    // demoStatus and demoDark count as demonstrations although neither picks a first window of its
    // own.
    return opts.demoWizard || opts.demoStatus || opts.demoBatch || opts.demoWindow || opts.demoDark;
}

void applyDemoStatus(const std::string& mode)
{
    // The printer gets the shared sample name and a fresh random ID on every run.
    Settings::setPrinterName(firstSampleName);
    Settings::setPrinterID(Uuid::random());
    // Every mode but "notsetup" makes the queue count as installed.
    Setup::overrideInstalled(mode != "notsetup");
    updateStatus(mode);
}

void showDemoWizard(const std::string& mode)
{
    WizardModel& model = demoModel();
    const std::vector<NearbyDevice> devices = sampleDevices(model.profile());
    if (mode == "walk")
        walk(model, devices);
    else
        stageWizard(model, mode, devices);
    WizardWindow::shared().show();
}

void showDemoBatch(const std::string& mode, const std::vector<std::string>& files)
{
    MainWindow& window = MainWindow::shared();
    // Set before show, so the batch already knows to print when its files finish rendering.
    window.model().batch().setPrintWhenReady(mode == "print");
    window.show(Pane::print, fileUrls(files));
    window.reportWindowID();
}

void showDemoWindow(const std::string& mode, const std::vector<std::string>& files)
{
    WizardModel& model = demoModel();
    // The first sample takes the stored printer's ID when there is one, and a random one
    // otherwise.
    const std::vector<NearbyDevice> devices = lowEnergySamples(Settings::printerID().value_or(Uuid::random()));
    // Any other mode leaves the connect state as it was.
    if (mode == "printer-found")
        model.setConnect({ ConnectState::Found { devices } });
    else if (mode == "printer-failed")
        model.setConnect({ ConnectState::Failed::of(UserError::printerNotFound) });
    MainWindow& window = MainWindow::shared();
    window.show(paneFor(mode), fileUrls(files));
    window.reportWindowID();
}

} // namespace dotwren
