/*
 * Checks StatusText::current(), which builds a title, a detail, progress, a problem flag and an
 * action. Its inputs are the shared StatusCenter snapshot, settings for finished setup, the
 * remembered printer id and printer name, and the cached result of the print-queue check. The
 * fixture starts a private print server and installs the queue with port 9100. Each row then makes
 * the queue check succeed or fail by asking with that port or another one. Times are formatted
 * through the default QLocale; SetUp and the locale test set it, and TearDown puts back the C
 * locale.
 */
#include "app/models/StatusText.h"

#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

#include "tests/support/MainLoop.h"
#include "tests/support/PrivateCups.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

using Action = StatusText::Action;
using Snapshot = StatusCenter::Snapshot;

const char* const printerName = "ITPP130B-5C2E";

// The time is built from local hour and minute, so the formatted times below depend only on those
// and on the locale.
std::chrono::system_clock::time_point localTime(int hour, int minute)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(hour, minute));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

void setSnapshot(const Snapshot& snapshot)
{
    // The lambda overwrites the whole current snapshot, so nothing from an earlier row survives
    // into the next.
    StatusCenter::shared().update([&](Snapshot& current) { current = snapshot; });
}

Snapshot withActivity(Activity activity)
{
    Snapshot snapshot;
    snapshot.activity = std::move(activity);
    return snapshot;
}

Snapshot withError(const UserError& error)
{
    Snapshot snapshot;
    // Every error row is stamped 14:05, which the US English locale shows as 2:05 PM.
    snapshot.lastError = StatusCenter::LastError { localTime(14, 5), error };
    return snapshot;
}

Snapshot withJobAndEvent(std::optional<std::string> event)
{
    Snapshot snapshot;
    // The job time 9:41 is what appears as "last label 9:41 AM" in the ready detail.
    snapshot.lastJob = StatusCenter::LastJob { localTime(9, 41), "Invoice", 1 };
    snapshot.event = std::move(event);
    return snapshot;
}

// The queue flag comes from the real check against a private cupsd.
class StatusTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a running print server the queue check has nothing to ask, so the test is
        // skipped rather than failed.
        if (!cups.running())
            GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Setup::installPrinter(9100);
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Checks the queue for the port it was installed with, or for another, where it counts as missing.
    static void setInstalled(bool installed)
    {
        std::optional<bool> answer;
        // Asking with port 9200 when the queue was installed with 9100 makes the check report the
        // queue as missing.
        Setup::refreshPrinterInstalled(installed ? 9100 : 9200, [&answer](bool found) { answer = found; });
        // The answer comes back through the callback, so the event loop runs until it has arrived.
        ASSERT_TRUE(processUntil([&answer] { return answer.has_value(); }));
        // Confirms that the cache read by StatusText::current now holds the wanted answer.
        ASSERT_EQ(Setup::printerInstalledCached(), installed);
    }

    PrivateCups cups;
};

// One scenario: the snapshot, the four inputs kept outside it, and the text expected from them.
struct Row {
    const char* what;
    Snapshot snapshot;
    bool installed = true;
    bool setupFinished = true;
    bool printerRemembered = true;
    bool named = true;
    StatusText expected;
};

TEST_F(StatusTextTest, EveryStateHasItsWording)
{
    const std::string hint = "Finish setup to print from any app.";
    const std::string choose = "Choose your printer in the Setup Assistant, then print a test label.";
    // Progress 0.375 shows as 37% and 0.999 as 99%, so the percentage is cut, not rounded, while
    // progress itself passes through unchanged. The rows rank the cases: an activity beats a
    // missing queue, a missing queue beats the last error, and an error beats an unremembered
    // printer. With no name, "the printer" stands in the detail.
    const Row rows[] = {
        { "one label, 37.5 % sent, no name", withActivity(Activity::printing(1, 1, 0.375)), true, true, true, false,
            { "Printing", "37% sent to the printer", 0.375, false, Action::cancelPrinting() } },
        { "label 2 of 3 just before its end", withActivity(Activity::printing(2, 3, 0.999)), true, true, true, true,
            { "Printing label 2 of 3", "99% sent to ITPP130B-5C2E", 0.999, false, Action::cancelPrinting() } },
        { "start of a label while the queue is missing", withActivity(Activity::printing(1, 2, 0)), false, false, false,
            true, { "Printing label 1 of 2", "0% sent to ITPP130B-5C2E", 0.0, false, Action::cancelPrinting() } },
        { "a whole label sent", withActivity(Activity::printing(3, 3, 1)), true, true, true, true,
            { "Printing label 3 of 3", "100% sent to ITPP130B-5C2E", 1.0, false, Action::cancelPrinting() } },
        { "preparing the test label", withActivity(Activity::preparing("test label")), true, true, true, true,
            { "Preparing test label…", printerName } },
        { "connecting, no name", withActivity(Activity::connecting()), true, true, true, false,
            { "Connecting to the printer…", "Keep the printer on and near your computer." } },
        { "checking", withActivity(Activity::checking()), true, true, true, true,
            { "Checking the connection…", printerName } },
        { "queue missing after setup, before the error row", withError(UserError::printerNotFound), false, true, true,
            true, { "Not in your printers yet", hint, std::nullopt, true, Action::finishSetup() } },
        { "queue missing, setup never finished, no error", Snapshot(), false, false, true, true,
            { "Not set up yet", hint, std::nullopt, true, Action::finishSetup() } },
        { "an error whose recovery is none", withError(UserError::bluetoothUnsupported), true, true, true, true,
            { "Last label didn’t print", UserError::bluetoothUnsupported.title + " · 2:05 PM", std::nullopt, true } },
        { "an error offers its recovery", withError(UserError::choosePhomemo), true, true, true, true,
            { "Last label didn’t print", UserError::choosePhomemo.title + " · 2:05 PM", std::nullopt, true,
                Action::recovery(Recovery::changePrinter) } },
        { "an error beats the missing printer", withError(UserError::printerNotFound), true, true, false, true,
            { "Last label didn’t print", UserError::printerNotFound.title + " · 2:05 PM", std::nullopt, true,
                Action::recovery(Recovery::tryAgain) } },
        { "the unconfirmed print", withError(UserError::phomemoUnconfirmed), true, true, true, true,
            { "Check the last label", UserError::phomemoUnconfirmed.title + " · 2:05 PM", std::nullopt, true } },
        { "no printer remembered", Snapshot(), true, false, false, true,
            { "No printer connected yet", choose, std::nullopt, false, Action::finishSetup() } },
        { "ready, nothing printed yet", Snapshot(), true, true, true, true, { "Ready to print", printerName } },
        { "ready, no name", Snapshot(), true, true, true, false, { "Ready to print", "the printer" } },
        { "ready after a job", withJobAndEvent(std::nullopt), true, true, true, true,
            { "Ready to print", "ITPP130B-5C2E · last label 9:41 AM" } },
        { "the event beats the last job", withJobAndEvent("Printing cancelled"), true, true, true, true,
            { "Ready to print", "Printing cancelled" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every input is set again on each row, so no row depends on what the row before left
        // behind.
        setInstalled(row.installed);
        Settings::setSetupFinished(row.setupFinished);
        // A new random id is used each time; the rows vary only whether an id is there at all.
        Settings::setPrinterID(row.printerRemembered ? std::optional(Uuid::random()) : std::nullopt);
        Settings::setPrinterName(row.named ? std::optional<std::string>(printerName) : std::nullopt);
        setSnapshot(row.snapshot);
        const StatusText text = StatusText::current();
        EXPECT_EQ(text.title, row.expected.title);
        EXPECT_EQ(text.detail, row.expected.detail);
        EXPECT_EQ(text.progress, row.expected.progress);
        EXPECT_EQ(text.problem, row.expected.problem);
        EXPECT_EQ(text.action, row.expected.action);
    }
}

TEST_F(StatusTextTest, TimesFollowTheLocalesShortFormat)
{
    struct LocaleRow {
        QLocale locale;
        std::string errorDetail;
        std::string readyDetail;
    };
    const LocaleRow rows[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), UserError::stalled.title + " · 2:05 PM",
            "the printer · last label 9:41 AM" },
        { QLocale(QLocale::German, QLocale::Germany), UserError::stalled.title + " · 14:05",
            "the printer · last label 09:41" },
    };
    // Only an id is set here; the expected details read "the printer", as in the rows with no
    // name.
    Settings::setPrinterID(Uuid::random());
    for (const LocaleRow& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        QLocale::setDefault(row.locale);
        setSnapshot(withError(UserError::stalled));
        EXPECT_EQ(StatusText::current().detail, row.errorDetail);
        setSnapshot(withJobAndEvent(std::nullopt));
        EXPECT_EQ(StatusText::current().detail, row.readyDetail);
    }
}

// This test is outside the fixture, so no queue check has run and the cache holds no answer.
// current() then counts the queue as installed: with setup unfinished but a printer remembered,
// the text is ready with no problem.
TEST(StatusTextUndeterminedTest, AQueueNotCheckedYetCountsAsInstalled)
{
    // Nothing has checked the queue in this process yet.
    Settings::setSetupFinished(false);
    Settings::setPrinterID(Uuid::random());
    const StatusText text = StatusText::current();
    EXPECT_EQ(text.title, "Ready to print");
    EXPECT_FALSE(text.problem);
}

TEST(StatusTextSpokenTest, TitleAndDetailAreReadAsTwoSentences)
{
    // Title and detail are joined with ". "; an empty detail leaves the title alone, with no
    // separator.
    EXPECT_EQ((StatusText { "Printing", "37% sent to the printer" }).spoken(), "Printing. 37% sent to the printer");
    EXPECT_EQ((StatusText { "Ready to print", "" }).spoken(), "Ready to print");
}

} // namespace
} // namespace dotwren::test
