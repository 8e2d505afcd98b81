/*
 * Carries out the setup assistant's flows: moving between steps, finding and remembering a
 * printer, storing the label size, installing the print queue, printing a test label and tuning
 * darkness from the user's verdict. Every field changes through a setter, and all setters but
 * setPreview go through assign(), so each real change emits its own signal and then changed().
 * Slow work runs on the job queue or a named background task with a QPointer to the model and the
 * options of the moment, and sends its result back through post(), which drops it if the model was
 * destroyed meanwhile. searchCancelled is the field the scan reads away from the main thread; the
 * destructor sets it before the empty sync call on the job queue.
 */
#include "app/wizard/WizardModel.h"

#include "app/wizard/TestPreview.h"
#include "core/base/Background.h"
#include "core/base/CaughtError.h"
#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/render/TestLabel.h"
#include "core/settings/Settings.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/JobPipeline.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/status/AdapterPowerWatch.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "links/base/TimeScale.h"

#include <QPointer>

#include <algorithm>

namespace dotwren {

namespace {

// A step whose appearance takes longer than this is always logged; the test is strict, so 151 ms
// is logged and 150 ms is not unless all step times are logged.
const std::chrono::milliseconds slowStep(150);
// The longest the scan runs, handed to scan() as a count of seconds.
const std::chrono::seconds searchSeconds(25);
// The search goes on this long after the first match, for the printers that answer a little later.
const double afterFirstMatchSeconds = 2.0;

// The switch behind logAllStepTimes(); it is atomic, so it may be set and read without a lock.
std::atomic<bool> allStepTimes { false };

using Model = QPointer<WizardModel>;

// Runs the work on the main thread later, unless the model is gone by then. The pointer is made on the
// main thread and only read there.
void post(const Model& model, std::function<void(WizardModel&)> work)
{
    // The pointer and the work are moved into the task, so the caller's copies may be gone before
    // it runs.
    runOnMain([model, work = std::move(work)] {
        if (model)
            work(*model);
    });
}

// Keeps the devices flagged as a match, in their order; no devices, or none flagged, gives an
// empty list.
std::vector<NearbyDevice> matching(const std::vector<NearbyDevice>& devices)
{
    std::vector<NearbyDevice> matches;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(matches), [](const auto& d) { return d.match; });
    return matches;
}

// Only called with at least one match, from finishSearch. One match is named; three give "Found 3
// printers. Choose one from the list."
std::string foundAnnouncement(const std::vector<NearbyDevice>& devices)
{
    if (devices.size() == 1)
        return "Found " + devices.front().name + ". Press Use This Printer.";
    return "Found " + std::to_string(devices.size()) + " printers. Choose one from the list.";
}

// Why a search that found no matching printer failed; asks the system, so it runs off the main thread.
UserError noMatchError(const PrinterConnection& connection, const Options& opts)
{
    // The order matters: a printer model that uses classic Bluetooth always gets the pairing
    // error, even if the system lists a paired device; only otherwise is the system asked for a
    // device paired in its settings.
    if (opts.profile.usesClassic())
        return UserError::phomemoNeedsPairing;
    if (const auto paired = connection.pairedInSettings())
        return UserError::pairedInSettings(*paired);
    return UserError::printerNotFound;
}

// A UserError shows its details when they hold text, otherwise its own description; any other
// exception shows what().
std::string addFailureText(const std::exception& error)
{
    // A tool that failed without a word leaves empty details, which would show as a blank message.
    if (const auto* userError = dynamic_cast<const UserError*>(&error))
        return userError->details && !userError->details->empty() ? *userError->details : userError->errorDescription();
    return error.what();
}

// Null unless the state holds that case, so it serves both as a test in a condition and as access
// to the payload.
template <typename Case, typename State> const Case* as(const State& state) { return std::get_if<Case>(&state.value); }

} // namespace

bool logAllStepTimes() { return allStepTimes; }
void setLogAllStepTimes(bool on) { allStepTimes = on; }

// Made on the first call and never deleted, so queued tasks and views that refer to it cannot
// outlive it.
WizardModel& WizardModel::shared()
{
    static WizardModel* const model = new WizardModel;
    return *model;
}

// Starts from the stored printer model and label size, so the steps first show what the settings
// hold; the clock is the system one until setMediaClock() replaces it.
WizardModel::WizardModel(QObject* parent)
    : QObject(parent)
    , m_profile(Settings::profile())
    , m_label(Settings::label())
    , m_clock(systemMediaClock())
{
}

WizardModel::~WizardModel()
{
    // The scan on the job queue reads the cancel flag until it returns.
    searchCancelled = true;
    // Setting the flag first lets a running scan see it and return, so this call does not wait out
    // the rest of a 25-second search.
    jobQueue().sync([] {});
}

// Equality gates every signal: assigning TestState::Printing{0.5} over an equal Printing{0.5}
// emits nothing, so views redraw only on a real change; otherwise the field's own signal fires
// before changed().
template <typename Field> void WizardModel::assign(Field& field, Field value, void (WizardModel::*signal)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void WizardModel::setStep(WizardStep step) { assign(m_step, step, &WizardModel::stepChanged); }
void WizardModel::setConnect(ConnectState connect)
{
    assign(m_connect, std::move(connect), &WizardModel::connectChanged);
}
void WizardModel::setProfile(PrinterProfile profile) { assign(m_profile, profile, &WizardModel::profileChanged); }
void WizardModel::setSelected(std::optional<Uuid> selected)
{
    assign(m_selected, std::move(selected), &WizardModel::selectedChanged);
}
void WizardModel::setLabel(LabelSize label) { assign(m_label, label, &WizardModel::labelChanged); }
void WizardModel::setAdd(AddState add) { assign(m_add, std::move(add), &WizardModel::addChanged); }
void WizardModel::setTest(TestState test) { assign(m_test, std::move(test), &WizardModel::testChanged); }
void WizardModel::setOpenAtLogin(bool on) { assign(m_openAtLogin, on, &WizardModel::openAtLoginChanged); }
void WizardModel::setNotifyFailures(bool on) { assign(m_notifyFailures, on, &WizardModel::notifyFailuresChanged); }

void WizardModel::setPreview(QImage preview)
{
    // Images are told apart by identity: comparing their pixels would cost more than a redraw.
    if (preview.isNull() && m_preview.isNull())
        return;
    // Any non-null image is stored and announced, even one with the same pixels; only null over
    // null is skipped.
    m_preview = std::move(preview);
    emit previewChanged();
    emit changed();
}

void WizardModel::setMediaClock(MediaClock clock) { m_clock = std::move(clock); }

// Rebuilt on each call from the settings, so a change made elsewhere reaches the next search or
// print; the model's printer model overrides the stored one, which is what a demonstration run,
// storing nothing, relies on.
Options WizardModel::opts() const
{
    Options options = Options::fromSettings();
    options.profile = m_profile;
    options.names = appOptions().names;
    return options;
}

void WizardModel::go(WizardStep step)
{
    // Taken before the step changes, so the logged time covers the change signals, the entry
    // effects below and the views' queued redraws.
    const std::chrono::nanoseconds start = m_clock();
    setStep(step);
    // Posted after the change signals, so it runs after the redraws that the views posted for them.
    post(Model(this), [step, start](WizardModel& model) { model.logStepTime(step, start); });
    // Entry effects: labels rereads the stored size; labels and every later step start a preview
    // when none is held; connect may show a stored printer as connected; add checks whether the
    // queue is installed.
    if (step == WizardStep::labels)
        showStoredLabel();
    if (step >= WizardStep::labels)
        preparePreview(false);
    if (step == WizardStep::connect)
        enterConnect();
    if (step == WizardStep::add)
        enterAdd();
}

void WizardModel::logStepTime(WizardStep step, std::chrono::nanoseconds start) const
{
    // Read with the same clock as the start: a connect step that took 200 ms logs "Setup
    // assistant: connect took 200 ms to appear".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - start);
    if (ms > slowStep || logAllStepTimes())
        say("Setup assistant: " + step.caseName() + " took " + std::to_string(ms.count()) + " ms to appear");
}

void WizardModel::enterConnect()
{
    const auto name = Settings::printerName();
    // Only an Idle state is replaced, so coming back to the step after a search or a failure keeps
    // what was shown; both a stored name and a stored id are needed.
    if (as<ConnectState::Idle>(m_connect) && name && Settings::printerID())
        setConnect({ ConnectState::Connected { *name } });
}

void WizardModel::enterAdd()
{
    // Skipped in the demonstration mode and once an add attempt has any outcome. The reply is
    // applied only while the model exists and the state is still Idle, so an Add Printer pressed
    // meanwhile is not overwritten.
    if (demo || !as<AddState::Idle>(m_add))
        return;
    // The port this process serves, as everywhere else: a queue that names another never reaches it.
    Setup::refreshPrinterInstalled(Setup::jobPort(), [model = Model(this)](bool installed) {
        if (model && installed && as<AddState::Idle>(model->add()))
            model->setAdd({ AddState::Added {} });
    });
}

void WizardModel::next()
{
    // Steps are consecutive raw values 0 to 5, so the next is raw + 1; done has no next and
    // welcome no previous, which keeps the cast in range.
    if (m_step != WizardStep::done)
        go(static_cast<WizardStep::Value>(m_step.rawValue() + 1));
}

void WizardModel::back()
{
    if (m_step != WizardStep::welcome)
        go(static_cast<WizardStep::Value>(m_step.rawValue() - 1));
}

bool WizardModel::canChangeProfile() const
{
    // The printer model is locked while a search or connection runs, since those captured options
    // made from the current model, and while the status center reports the printer busy.
    if (as<ConnectState::Connecting>(m_connect) || as<ConnectState::Searching>(m_connect))
        return false;
    return !StatusCenter::shared().snapshot().busy();
}

void WizardModel::selectProfile(PrinterProfile profile)
{
    // A new printer model clears every result tied to the old one (selection, connect, add, test,
    // preview) and drops the status center's last event and error. profileSelected fires even in
    // the demonstration mode, where nothing is stored.
    if (!canChangeProfile() || profile == m_profile)
        return;
    setProfile(profile);
    emit profileSelected(profile);
    if (!demo) {
        Settings::setProfile(profile);
        Setup::invalidatePrinterCache();
        emit profileStored();
    }
    setSelected(std::nullopt);
    setConnect({});
    setAdd({});
    setTest({});
    setPreview({});
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        snapshot.event.reset();
        snapshot.lastError.reset();
    });
}

void WizardModel::startSearch()
{
    if (demo)
        return;
    // Reset before queuing, so a Stop pressed during an earlier search does not end this one at
    // once.
    searchCancelled = false;
    setConnect({ ConnectState::Searching {} });
    announce("Searching for your printer. Make sure it’s on.");
    jobQueue().async([model = Model(this), cancelled = &searchCancelled, options = opts()] {
        try {
            const auto connection = sharedPrinter(options);
            connection->setOnStateChange([model](BleCentralState state) {
                if (model)
                    model->bluetoothChanged(state);
            });
            // Touched only on this thread: the callbacks run on it.
            std::optional<std::chrono::steady_clock::time_point> firstMatch;
            // Each update with at least one match sets the first-match time once and posts the
            // matches; updates without a match change nothing, so the list already shown stays.
            const auto onUpdate = [&firstMatch, model](const std::vector<NearbyDevice>& devices) {
                std::vector<NearbyDevice> matches = matching(devices);
                if (matches.empty())
                    return;
                if (!firstMatch)
                    firstMatch = std::chrono::steady_clock::now();
                post(model, [matches = std::move(matches)](WizardModel& m) { m.showFound(matches); });
            };
            // Ends the scan once more than scaled(2.0) has passed since the first match; before
            // any match it never ends the scan, which leaves that to the 25-second limit or the
            // cancel flag.
            const auto stopWhen = [&firstMatch](const std::vector<NearbyDevice>&) {
                return firstMatch && std::chrono::steady_clock::now() - *firstMatch > scaled(afterFirstMatchSeconds);
            };
            const auto isCancelled = [cancelled] { return cancelled->load(); };
            std::vector<NearbyDevice> matches
                = matching(connection->scan(searchSeconds.count(), onUpdate, stopWhen, isCancelled));
            // The reason for no match is looked up here because it queries the system, which is
            // kept off the main thread; when matches exist, finishSearch never reads it.
            const UserError noMatch = matches.empty() ? noMatchError(*connection, options) : UserError::printerNotFound;
            post(model, [matches = std::move(matches), noMatch](WizardModel& m) { m.finishSearch(matches, noMatch); });
        } catch (...) {
            // Any exception from getting the connection or scanning becomes a connect failure,
            // with bluetoothNotReady given to caughtUserError.
            post(model,
                [error = caughtUserError(UserError::bluetoothNotReady)](WizardModel& m) { m.failConnect(error); });
        }
    });
}

void WizardModel::finishSearch(const std::vector<NearbyDevice>& matches, const UserError& noMatch)
{
    // A cancelled search goes back to Idle even if it found printers, so Stop leaves the Find My
    // Printer button; otherwise the final matches replace the list shown during the scan, or the
    // no-match error shows.
    if (searchCancelled) {
        setConnect({});
        return;
    }
    if (matches.empty()) {
        failConnect(noMatch);
        return;
    }
    showFound(matches);
    announce(foundAnnouncement(matches));
}

void WizardModel::failConnect(const UserError& error)
{
    setConnect({ ConnectState::Failed::of(error) });
    announce(error.errorDescription());
}

void WizardModel::stopSearch() { searchCancelled = true; }

void WizardModel::bluetoothChanged(BleCentralState state)
{
    // Powered-on always clears a stored Bluetooth-off error. A new search starts only on the
    // connect step, after a failure whose recovery opens Bluetooth or privacy settings; other
    // failures wait for Try Again.
    if (state == BleCentralState::poweredOn)
        clearBluetoothOffError();
    const auto* failed = as<ConnectState::Failed>(m_connect);
    if (m_step != WizardStep::connect || !failed || state != BleCentralState::poweredOn)
        return;
    if (failed->recovery != Recovery::openBluetoothSettings && failed->recovery != Recovery::openPrivacySettings)
        return;
    announce("Bluetooth is ready.");
    startSearch();
}

void WizardModel::showFound(const std::vector<NearbyDevice>& devices)
{
    const auto* shown = as<ConnectState::Found>(m_connect);
    // An identical list returns early and keeps the selection; a new list keeps it while its
    // device is listed, else selects the first device, or none for an empty list. Selection B with
    // a new list [A, C] selects A.
    if (shown && shown->devices == devices)
        return;
    setConnect({ ConnectState::Found { devices } });
    const bool stillListed = m_selected
        && std::any_of(devices.begin(), devices.end(), [this](const auto& d) { return d.id == *m_selected; });
    if (stillListed)
        return;
    setSelected(devices.empty() ? std::nullopt : std::optional(devices.front().id));
}

void WizardModel::useSelected()
{
    const auto* found = as<ConnectState::Found>(m_connect);
    // Does nothing unless a non-empty list is shown; a selection missing from the list falls back
    // to the first device.
    if (!found || found->devices.empty())
        return;
    const auto chosen = std::find_if(found->devices.begin(), found->devices.end(),
        [this](const auto& d) { return m_selected && d.id == *m_selected; });
    const NearbyDevice device = chosen != found->devices.end() ? *chosen : found->devices.front();
    setConnect({ ConnectState::Connecting { device.name } });
    jobQueue().async([model = Model(this), device, options = opts()] {
        try {
            const auto connection = sharedPrinter(options);
            const PrinterConnection::Reached reached = connection->connect(device.id);
            // The printer is remembered on the job queue before Connected is posted, so a Continue
            // pressed after Connected finds it stored.
            connection->disconnect();
            // The connection may have fallen back to another matching printer: the id and the name are both
            // the one it reached, under the printer model it was found for.
            Settings::rememberPrinter(reached.id, reached.name, options.profile);
            post(model, [name = reached.name](WizardModel& m) {
                m.setConnect({ ConnectState::Connected { name } });
                announce("Connected to " + name + ".");
            });
        } catch (...) {
            post(model, [error = caughtUserError(UserError::noResponse)](WizardModel& m) { m.failConnect(error); });
        }
    });
}

void WizardModel::showStoredLabel()
{
    const LabelSize stored = Settings::label();
    if (stored == m_label)
        return;
    setLabel(stored);
    // The test label is drawn at the stored size.
    if (!m_preview.isNull())
        preparePreview(true);
}

void WizardModel::saveLabel()
{
    // Read before storing, so the preview is redrawn only when the size really changed; the
    // default page size is synced either way.
    const LabelSize stored = Settings::label();
    Settings::setLabel(m_label);
    Setup::syncDefaultPageSize();
    if (stored != m_label)
        preparePreview(true);
}

void WizardModel::addPrinter()
{
    if (demo)
        return;
    setAdd({ AddState::Waiting {} });
    // Outcomes map to Added, to Cancelled when Setup reports the user cancelled, or to Failed with
    // addFailureText; activationRequested fires after every outcome, so the window comes back to
    // the front either way.
    runInBackground("dotwren.install", [model = Model(this)] {
        AddState result;
        try {
            Setup::installPrinter(Setup::jobPort());
            result = { AddState::Added {} };
        } catch (const Setup::CancelledByUser&) {
            result = { AddState::Cancelled {} };
        } catch (const std::exception& error) {
            result = { AddState::Failed { addFailureText(error) } };
        }
        post(model, [result](WizardModel& m) {
            m.setAdd(result);
            if (as<AddState::Added>(result))
                announce("Printer added to your computer.");
            emit m.activationRequested();
        });
    });
}

void WizardModel::printTest()
{
    if (demo)
        return;
    setTest({ TestState::Printing { 0 } });
    jobQueue().async([model = Model(this), options = opts()] {
        const auto progress = [model](double fraction) {
            post(model, [fraction](WizardModel& m) {
                // Progress is applied only while the state is still Printing, so a late progress
                // after Ask or Failed cannot turn the step back.
                if (as<TestState::Printing>(m.test()))
                    m.setTest({ TestState::Printing { fraction } });
            });
        };
        try {
            const std::vector<std::uint8_t> pdf
                = makeTestPDF(options.fallbackLabel, false, testLabelFooter(options), options.profile);
            runJob(pdf, options, "test label", progress);
            post(model, [](WizardModel& m) {
                m.setTest({ TestState::Ask {} });
                announce("Test label sent. How does it look?");
            });
        } catch (...) {
            post(model, [error = caughtUserError(UserError::noResponse)](WizardModel& m) {
                m.setTest({ TestState::Failed { error.title, error.message } });
                announce(error.errorDescription());
            });
        }
    });
}

void WizardModel::answerLooksGood() { next(); }

void WizardModel::answerNothingCameOut() { setTest({ TestState::Nothing {} }); }

// Too Light raises the darkness by 2 and Too Dark lowers it, kept within 1 to 15: 14 + 2 stores 15
// and 2 − 2 stores 1.
void WizardModel::answerTooLight() { adjustDarkness(+2); }

void WizardModel::answerTooDark() { adjustDarkness(-2); }

void WizardModel::adjustDarkness(int change)
{
    Settings::setDensity(std::clamp(Settings::density() + change, 1, 15));
    // Read back from the settings, so the text reports the value they hold.
    const TestState::Adjusted adjusted { Settings::density() };
    setTest({ adjusted });
    // The heading stays the same: the screen reader hears the news from here.
    announce(adjusted.text());
    // Forced, since a preview is already held and would otherwise be kept.
    preparePreview(true);
}

void WizardModel::preparePreview(bool force)
{
    // Without force an existing preview is kept. The options are captured now, so a setting
    // changed during rendering needs another forced call, and any finished render replaces the
    // preview.
    if (!m_preview.isNull() && !force)
        return;
    runInBackground("dotwren.preview", [model = Model(this), options = opts()] {
        QImage preview = renderTestPreview(options);
        post(model, [preview = std::move(preview)](WizardModel& m) { m.setPreview(preview); });
    });
}

void WizardModel::finish()
{
    // In the demonstration mode only onFinish runs; otherwise opening at login is set either way,
    // notification permission is asked for only when failures are to be notified, and setup is
    // marked finished before onFinish.
    if (!demo) {
        Setup::setOpensAtLogin(m_openAtLogin);
        if (m_notifyFailures)
            Notifier::shared().requestAuthorization();
        Settings::setSetupFinished(true);
    }
    if (onFinish)
        onFinish();
}

} // namespace dotwren
