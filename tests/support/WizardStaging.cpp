/*
 * Sets the setup assistant's states directly on a WizardModel for tests, and builds the printers
 * and errors those states hold. Each staging is a named function that sets the step and then that
 * step's state. The helpers below build these functions, and wizardStagings lists them once in a
 * static vector. HostedWizard places a WizardView for the model in a plain window, sized as the
 * assistant's window for the model's profile.
 */
#include "tests/support/WizardStaging.h"

#include "app/wizard/TestPreview.h"
#include "app/wizard/WizardView.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/UserError.h"

#include <QVBoxLayout>

namespace dotwren::test {

ConnectState failedWith(const UserError& error)
{
    // Only the title, message and recovery are copied. The error's details have no place in a
    // failed connect state.
    return { ConnectState::Failed { error.title, error.message, error.recovery } };
}

namespace {

// Returns a staging that sets the profile, the step and the connect state, in that order. The
// profile defaults to PrinterProfile::munbyn.
std::function<void(WizardModel&)> connectState(ConnectState state, PrinterProfile profile = PrinterProfile::munbyn)
{
    return [state, profile](WizardModel& model) {
        model.setProfile(profile);
        model.setStep(WizardStep::connect);
        model.setConnect(state);
    };
}

// Found printers with the first one chosen, as a search leaves them.
std::function<void(WizardModel&)> found(int count)
{
    return [count](WizardModel& model) {
        // Stages Found through connectState, then reads the devices back from the model and
        // selects the first one's id. front() needs a count of at least one.
        connectState({ ConnectState::Found { nearbyPrinters(count) } })(model);
        model.setSelected(std::get<ConnectState::Found>(model.connect().value).devices.front().id);
    };
}

std::function<void(WizardModel&)> labels(LabelSize size)
{
    return [size](WizardModel& model) {
        // Sets only the step and the label size. The profile stays as the model had it.
        model.setStep(WizardStep::labels);
        model.setLabel(size);
    };
}

std::function<void(WizardModel&)> addState(AddState state)
{
    return [state](WizardModel& model) {
        model.setStep(WizardStep::add);
        model.setAdd(state);
    };
}

std::function<void(WizardModel&)> testState(TestState state)
{
    return [state](WizardModel& model) {
        model.setStep(WizardStep::test);
        model.setTest(state);
    };
}

} // namespace

NearbyDevice nearbyPrinter(const std::string& name, int rssi, bool pairedClassic)
{
    // Each call draws a new random id, so two devices with the same name still differ.
    return { Uuid::random(), name, rssi, true, pairedClassic };
}

std::vector<NearbyDevice> nearbyPrinters(int count)
{
    // The five suffixes name the first five printers. From the sixth on, the index is appended to
    // keep names distinct, so index 5 gives "ITPP130B-5C2E-5".
    static const char* const suffixes[] = { "5C2E", "A1B2", "77F0", "0C3D", "E91A" };
    std::vector<NearbyDevice> devices;
    // The signal falls by 8 per place (-50, -58, -66 and so on), so the first printer is the
    // strongest.
    for (int index = 0; index < count; ++index)
        devices.push_back(nearbyPrinter(
            std::string("ITPP130B-") + suffixes[index % 5] + (index >= 5 ? "-" + std::to_string(index) : ""),
            -50 - 8 * index));
    return devices;
}

// The view is created with new and added to a layout set on window, which makes window its parent.
// Destroying window therefore deletes the view.
HostedWizard::HostedWizard(WizardModel& model)
    : view(new WizardView(model))
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The width is fixed at 560, and the height follows the profile the model has now. A profile
    // set after construction does not resize the window.
    window.setFixedSize(560, WizardWindow::heightFor(model.profile()));
}

void prepareDemoModel(WizardModel& model) { model.demo = true; }

const std::vector<WizardStaging>& wizardStagings()
{
    // Built on the first call and kept for later calls. "labels-4x6in" uses 4 × 25.4 = 101.6 mm
    // and 6 × 25.4 = 152.4 mm.
    static const std::vector<WizardStaging> stagings = {
        { "welcome", [](WizardModel& model) { model.setStep(WizardStep::welcome); } },
        { "connect-idle", connectState({}) },
        { "connect-idle-phomemo", connectState({}, PrinterProfile::phomemo241) },
        { "connect-searching", connectState({ ConnectState::Searching {} }) },
        { "connect-found-1", found(1) },
        { "connect-found-2", found(2) },
        { "connect-found-5", found(5) },
        { "connect-connecting", connectState({ ConnectState::Connecting { "ITPP130B-5C2E" } }) },
        { "connect-connected", connectState({ ConnectState::Connected { "ITPP130B-5C2E" } }) },
        { "connect-connected-phomemo",
            connectState({ ConnectState::Connected { "PM-241-BT_7D1A" } }, PrinterProfile::phomemo241) },
        { "connect-failed-not-found", connectState({ failedWith(UserError::printerNotFound) }) },
        { "connect-failed-bluetooth-off", connectState({ failedWith(UserError::bluetoothOff) }) },
        { "connect-failed-phomemo-pairing",
            connectState({ failedWith(UserError::phomemoNeedsPairing) }, PrinterProfile::phomemo520) },
        { "labels-100x150", labels({ 100, 150 }) },
        { "labels-4x6in", labels({ 101.6, 152.4 }) },
        { "labels-a6", labels({ 105, 148 }) },
        { "labels-57x32", labels({ 57, 32 }) },
        { "labels-70x40", labels({ 70, 40 }) },
        { "add-idle", addState({}) },
        { "add-waiting", addState({ AddState::Waiting {} }) },
        { "add-added", addState({ AddState::Added {} }) },
        { "add-cancelled", addState({ AddState::Cancelled {} }) },
        { "add-failed", addState({ AddState::Failed { "lpadmin: Unable to copy PPD file." } }) },
        { "test-idle", testState({}) },
        { "test-printing", testState({ TestState::Printing { 0.42 } }) },
        { "test-ask",
            [](WizardModel& model) {
                testState({ TestState::Ask {} })(model);
                // The preview is rendered from the model's current options after the Ask state is
                // set.
                model.setPreview(renderTestPreview(model.opts()));
            } },
        { "test-ask-no-preview",
            [](WizardModel& model) {
                testState({ TestState::Ask {} })(model);
                // An empty preview stages the Ask state with no image to show.
                model.setPreview({});
            } },
        { "test-adjusted", testState({ TestState::Adjusted { 9 } }) },
        { "test-nothing", testState({ TestState::Nothing {} }) },
        { "test-failed",
            testState({ TestState::Failed { UserError::noResponse.title, UserError::noResponse.message } }) },
        { "done", [](WizardModel& model) { model.setStep(WizardStep::done); } },
    };
    return stagings;
}

} // namespace dotwren::test
