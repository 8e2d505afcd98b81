/*
 * Builds the status text from one snapshot of the status hub: current() picks a text by the
 * activity's kind, and only at idle does idleText choose, in order, setup not done, the last
 * error, no printer chosen, then ready. The printer's name falls back to "the printer" when none
 * is stored. Each call computes its text afresh; nothing is kept between calls.
 */
#include "app/models/StatusText.h"

#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

#include <QDateTime>
#include <QLocale>

namespace dotwren {

namespace {

const char* const finishSetupHint = "Finish setup to print from any app.";

// The locale's short time of day, without a date.
std::string timeText(std::chrono::system_clock::time_point date)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QTime time = QDateTime::fromMSecsSinceEpoch(ms).time();
    return QLocale().toString(time, QLocale::ShortFormat).toStdString();
}

StatusText printingText(const Activity& activity, const std::string& printer)
{
    // Cut toward zero: 0 at the start of a label, 99 just before its end.
    const int percent = int(activity.fraction() * 100);
    // A single-label job gets no count; with index 2 and total 3 the title reads "Printing label 2
    // of 3".
    const std::string title = activity.total() < 2
        ? std::string("Printing")
        : "Printing label " + std::to_string(activity.index()) + " of " + std::to_string(activity.total());
    return { title, std::to_string(percent) + "% sent to " + printer, activity.fraction(), false,
        StatusText::Action::cancelPrinting() };
}

StatusText errorText(const StatusCenter::LastError& last)
{
    const UserError& error = last.error;
    // Errors are told apart by title alone: one equal to the unconfirmed error's title gets its
    // own heading, any other reads as not printed.
    const std::string title
        = error.title == UserError::phomemoUnconfirmed.title ? "Check the last label" : "Last label didn’t print";
    std::optional<StatusText::Action> action;
    if (error.recovery != Recovery::none)
        action = StatusText::Action::recovery(error.recovery);
    return { title, error.title + " · " + timeText(last.date), std::nullopt, true, action };
}

StatusText readyText(const StatusCenter::Snapshot& snapshot, const std::string& printer)
{
    std::string detail = printer;
    // A recent event outranks the last job's time; with neither, the detail is the printer's name
    // alone.
    if (snapshot.event)
        detail = *snapshot.event;
    else if (snapshot.lastJob)
        detail = printer + " · last label " + timeText(snapshot.lastJob->date);
    return { "Ready to print", detail };
}

StatusText idleText(const StatusCenter::Snapshot& snapshot, const std::string& printer)
{
    // Setup comes first: a printer missing from the system hides any error, whether or not the
    // assistant was finished.
    if (!Setup::printerInstalledCached()) {
        const std::string title = Settings::setupFinished() ? "Not in your printers yet" : "Not set up yet";
        return { title, finishSetupHint, std::nullopt, true, StatusText::Action::finishSetup() };
    }
    if (snapshot.lastError)
        return errorText(*snapshot.lastError);
    // With the printer installed but none chosen, the assistant is still offered, though the text
    // is not marked as a problem.
    if (!Settings::printerID())
        return { "No printer connected yet", "Choose your printer in the Setup Assistant, then print a test label.",
            std::nullopt, false, StatusText::Action::finishSetup() };
    return readyText(snapshot, printer);
}

} // namespace

// With an empty detail only the title is spoken, with no trailing period.
std::string StatusText::spoken() const { return detail.empty() ? title : title + ". " + detail; }

StatusText StatusText::current()
{
    const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
    const std::string printer = Settings::printerName().value_or("the printer");
    const Activity& activity = snapshot.activity;
    switch (activity.kind()) {
    case Activity::Kind::preparing:
        return { "Preparing " + activity.title() + "…", printer };
    case Activity::Kind::printing:
        return printingText(activity, printer);
    case Activity::Kind::connecting:
        return { "Connecting to " + printer + "…", "Keep the printer on and near your computer." };
    case Activity::Kind::checking:
        return { "Checking the connection…", printer };
    case Activity::Kind::idle:
        break;
    }
    return idleText(snapshot, printer);
}

} // namespace dotwren
