/*
 * Runs the printer commands of the status menu and panes. Each of the first three takes the stored
 * options, with the start-time name filter, on the calling thread. It then queues its printer work
 * on the job queue, where results go into the status hub's snapshot and failures also go to the
 * notifier. checkConnection marks the hub as checking before queuing. forget runs at once and
 * clears the remembered printer, the wizard's connection and the hub's event and error.
 */
#include "app/actions/PrinterActions.h"

#include "app/wizard/WizardModel.h"
#include "core/base/CaughtError.h"
#include "core/render/TestLabel.h"
#include "core/settings/Settings.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/JobPipeline.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/status/StatusCenter.h"

#include <chrono>

namespace dotwren {

namespace {

// The stored settings with the device-name filter the process was started with, taken by the caller.
Options actionOptions()
{
    Options options = Options::fromSettings();
    // The name filter comes from the options the process started with rather than from the stored
    // settings, so a filter given at launch also holds for these actions.
    options.names = appOptions().names;
    return options;
}

// TSPL that asks the printer to print its own self-test page.
std::vector<std::uint8_t> selfTestJob()
{
    // Two newline-ended TSPL lines; the vector gets the string's bytes without a terminating NUL.
    const std::string commands = "REFERENCE 0,0\nSELFTEST\n";
    return { commands.begin(), commands.end() };
}

void recordFailure(const UserError& error, const std::string& jobTitle)
{
    // A failure returns the activity to idle, stores the error with the current wall-clock time
    // and sets errorSeen to false for this new error.
    StatusCenter::shared().update([&error](StatusCenter::Snapshot& snapshot) {
        snapshot.activity = Activity::idle();
        snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), error };
        snapshot.errorSeen = false;
    });
    Notifier::shared().postFailure(error, jobTitle);
}

void reportConnected(const std::string& name)
{
    // A successful connection clears any earlier error and leaves a short event text in its place.
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        snapshot.activity = Activity::idle();
        snapshot.lastError.reset();
        snapshot.event = "Connected just now";
    });
    Notifier::shared().postInfo("Printer connected", name + " is ready to print.");
    announce("Printer connected. " + name + " is ready to print.");
}

} // namespace

void PrinterActions::printTestLabel()
{
    // The options are captured by value when the job is queued, so a settings change made while it
    // waits does not reach it.
    jobQueue().async([options = actionOptions()] {
        runJobReporting(makeTestPDF(options.fallbackLabel, false, testLabelFooter(options), options.profile), options,
            "test label");
    });
}

void PrinterActions::selfTest()
{
    jobQueue().async([options = actionOptions()] {
        try {
            // The self-test bytes go out as the only job; any exception turns into a UserError,
            // with noResponse passed as the fallback to caughtUserError.
            deliver({ selfTestJob() }, options);
            StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
                snapshot.activity = Activity::idle();
                snapshot.event = "Self-test page sent";
            });
        } catch (...) {
            // This catch takes every exception, so the activity never stays at the state it had
            // before a failed send.
            recordFailure(caughtUserError(UserError::noResponse), "self-test");
        }
    });
}

void PrinterActions::checkConnection()
{
    // Set before the work is queued, so that it shows while another job still holds the queue.
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        snapshot.activity = Activity::checking();
        snapshot.event.reset();
    });
    jobQueue().async([options = actionOptions()] {
        PrinterConnection::Reached reached;
        try {
            // If connect throws, disconnect is skipped and the catch below handles the failure.
            const auto connection = sharedPrinter(options);
            reached = connection->connect(Settings::savedPrinterID(options.profile));
            connection->disconnect();
        } catch (...) {
            const UserError error = caughtUserError(UserError::noResponse);
            recordFailure(error, "connection check");
            // The failed check is also spoken, besides the notice posted by recordFailure.
            announce(error.errorDescription());
            return;
        }
        // Only reached after connect returned, so the remembered id and name are the ones just
        // reached, under the options' profile.
        Settings::rememberPrinter(reached.id, reached.name, options.profile);
        reportConnected(reached.name);
    });
}

void PrinterActions::forget()
{
    Settings::setPrinterID(std::nullopt);
    Settings::setPrinterName(std::nullopt);
    WizardModel::shared().setConnect({});
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        snapshot.event.reset();
        snapshot.lastError.reset();
    });
}

} // namespace dotwren
