/*
 * Tests AppModel, which mirrors the shared StatusCenter snapshot and the stored Settings for the
 * views. Each test changes Settings or the status snapshot, then either calls refresh or turns the
 * main loop, and reads the model's getters and counts its change signals. Print settings in the
 * model follow Settings only while the activity is idle. Setters write the settings file only for
 * a new value but always emit their signal. The settings file is watched, so edits made outside
 * the model arrive through the event loop that processUntil runs.
 */
#include "app/models/AppModel.h"

#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"

#include "tests/support/MainLoop.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// The settings file whose bytes the tests compare and rewrite.
std::string settingsFile() { return SettingsStore::path(); }

// Changes only the activity in the shared snapshot, leaving lastError and the other fields as they
// are.
void setActivity(Activity activity)
{
    StatusCenter::shared().update([&](StatusCenter::Snapshot& status) { status.activity = activity; });
}

TEST(AppModelTest, StartsFromTheStatusAndTheStoredSettings)
{
    Settings::setTrim(false);
    Settings::setDensity(11);
    Settings::setSpeed(2);
    // The settings are stored before the model exists, so the constructor must read them.
    AppModel model;
    EXPECT_EQ(model.pane(), Pane::print);
    EXPECT_EQ(model.status(), StatusText::current());
    EXPECT_EQ(model.activity(), Activity::idle());
    EXPECT_FALSE(model.busy());
    EXPECT_FALSE(model.lastError());
    EXPECT_TRUE(model.installed());
    EXPECT_FALSE(model.openAtLogin());
    EXPECT_FALSE(model.trim());
    EXPECT_EQ(model.density(), 11);
    EXPECT_EQ(model.speed(), 2);
    EXPECT_TRUE(model.batch().files().empty());
}

TEST(AppModelTest, PrintSettingsAreWrittenThroughOnlyWhenTheyDiffer)
{
    struct Row {
        const char* what;
        std::function<void(AppModel&)> assign;
        bool stored;
        std::function<bool()> holds;
    };
    // The rows run against the 8, 4 and true stored below. Each pair first assigns the same value,
    // which must not touch the file, then a new one, which must.
    const Row rows[] = {
        { "same density", [](AppModel& m) { m.setDensity(8); }, false, [] { return Settings::density() == 8; } },
        { "new density", [](AppModel& m) { m.setDensity(13); }, true, [] { return Settings::density() == 13; } },
        { "same speed", [](AppModel& m) { m.setSpeed(4); }, false, [] { return Settings::speed() == 4; } },
        { "new speed", [](AppModel& m) { m.setSpeed(6); }, true, [] { return Settings::speed() == 6; } },
        { "same trim", [](AppModel& m) { m.setTrim(true); }, false, [] { return Settings::trim(); } },
        { "trim off", [](AppModel& m) { m.setTrim(false); }, true, [] { return !Settings::trim(); } },
    };
    Settings::setDensity(8);
    Settings::setSpeed(4);
    Settings::setTrim(true);
    AppModel model;
    int notices = 0;
    for (auto signal : { &AppModel::densityChanged, &AppModel::speedChanged, &AppModel::trimChanged })
        QObject::connect(&model, signal, [&notices] { ++notices; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Comparing the file's bytes before and after the setter shows whether anything was
        // written.
        const std::vector<std::uint8_t> before = readFileBytes(settingsFile());
        const int noticesBefore = notices;
        row.assign(model);
        EXPECT_EQ(readFileBytes(settingsFile()) != before, row.stored);
        EXPECT_TRUE(row.holds());
        // One notice per call even when the value did not change.
        EXPECT_EQ(notices, noticesBefore + 1);
    }
}

TEST(AppModelTest, RefreshNotifiesEveryStatusFieldEvenWhenEqual)
{
    AppModel model;
    std::vector<std::string> notified;
    // Pointers to the signals with a name each, so the order of emission can be recorded.
    const std::pair<void (AppModel::*)(), const char*> changeSignals[] = {
        { &AppModel::statusChanged, "status" },
        { &AppModel::activityChanged, "activity" },
        { &AppModel::lastErrorChanged, "lastError" },
        { &AppModel::installedChanged, "installed" },
    };
    for (const auto& [signal, name] : changeSignals)
        QObject::connect(&model, signal, [&notified, name = std::string(name)] { notified.push_back(name); });
    model.refresh();
    // refresh emits all four in this order even though nothing changed since construction.
    EXPECT_EQ(notified, (std::vector<std::string> { "status", "activity", "lastError", "installed" }));
}

TEST(AppModelTest, ARefreshDuringAJobLeavesThePrintSettingsUntilIdle)
{
    AppModel model;
    setActivity(Activity::printing(1, 2, 0.5));
    StatusCenter::shared().update([](StatusCenter::Snapshot& status) {
        status.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::stalled };
    });
    // Settings stored while the job runs must not reach the model yet.
    Settings::setDensity(3);
    Settings::setSpeed(1);
    Settings::setTrim(false);
    model.refresh();
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.activity(), Activity::printing(1, 2, 0.5));
    EXPECT_EQ(model.status().title, "Printing label 1 of 2");
    ASSERT_TRUE(model.lastError());
    EXPECT_EQ(model.lastError()->title, UserError::stalled.title);
    // Still the values the model held before the job, not the 3, 1 and false just stored.
    EXPECT_EQ(model.density(), 8);
    EXPECT_EQ(model.speed(), 4);
    EXPECT_TRUE(model.trim());

    setActivity(Activity::idle());
    // Once the activity is idle, refresh takes over the stored print settings.
    model.refresh();
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.density(), 3);
    EXPECT_EQ(model.speed(), 1);
    EXPECT_FALSE(model.trim());
}

TEST(AppModelTest, TheStatusHubRefreshesTheModelWhileItLives)
{
    // Held by pointer so the model can be destroyed while the status hub keeps running.
    auto model = std::make_unique<AppModel>();
    setActivity(Activity::connecting());
    // No refresh is called: the status update must reach the model through the event loop.
    ASSERT_TRUE(processUntil([&] { return model->activity() == Activity::connecting(); }));
    EXPECT_EQ(model->status().title, "Connecting to the printer…");
    // After the model is gone, another status update and 20 ms of event processing must not reach
    // it.
    model.reset();
    setActivity(Activity::idle());
    processFor(std::chrono::milliseconds(20));
}

TEST(AppModelTest, AnIdleRefreshBringsTheBatchInLineWithTheSettings)
{
    AppModel model;
    Settings::setLabel({ 62, 100 });
    Settings::setDither(true);
    // An idle refresh hands the stored label size and dither flag to the batch, where dither shows
    // as photos.
    model.refresh();
    EXPECT_EQ(model.batch().label(), (LabelSize { 62, 100 }));
    EXPECT_TRUE(model.batch().photos());
}

// An edit of the settings file shows in the open windows without waiting for a status change: written in
// place, replaced whole as editors and QSettings do (again and again), written in place after a replace
// (the watch follows the new file), made anew after it was removed.
TEST(AppModelTest, EditsOfTheSettingsFileShowAtOnce)
{
    struct Row {
        const char* how;
        int density;
    };
    // The rows run in order and depend on each other. The in-place write after the replaces checks
    // that the watch moved to the new file, and "made anew" follows the removal.
    const Row rows[] = {
        { "written in place", 12 },
        { "replaced", 5 },
        { "replaced again", 9 },
        { "written in place after a replace", 7 },
        { "removed", 8 },
        { "made anew", 3 },
    };
    Settings::setDensity(11);
    AppModel model;
    int densityChanges = 0;
    QObject::connect(&model, &AppModel::densityChanged, [&densityChanges] { ++densityChanges; });
    for (const Row& row : rows) {
        const std::string how = row.how;
        // INI text under the [General] group, as QSettings reads it, with only the density key.
        const QByteArray text = "[General]\ndensity=" + QByteArray::number(row.density) + "\n";
        const QString path = QString::fromStdString(settingsFile());
        // Both in-place rows truncate and rewrite the same file rather than replacing it.
        if (how.starts_with("written in place")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            file.write(text);
        } else if (how == "removed") {
            // With the file gone, the model is expected to show a density of 8.
            ASSERT_TRUE(QFile::remove(path));
        } else {
            // A replace writes a sibling ".new" file and renames it over the path, so the watched
            // path gets a new file.
            const QString next = path + ".new";
            QFile file(next);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
            ASSERT_EQ(std::rename(next.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
        }
        const int before = densityChanges;
        // The model must notice the edit on its own while events are processed, and emit
        // densityChanged exactly once.
        EXPECT_TRUE(processUntil([&] { return model.density() == row.density; })) << row.how;
        EXPECT_EQ(densityChanges, before + 1) << row.how;
    }
}

TEST(AppModelTest, TheLoginItemShowsWhatTheSystemAccepted)
{
    // The autostart entry lives in an "autostart" folder under this directory.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    AppModel model;
    model.setOpenAtLogin(true);
    EXPECT_TRUE(model.openAtLogin());
    model.setOpenAtLogin(false);
    EXPECT_FALSE(model.openAtLogin());

    // A plain file where the autostart folder belongs refuses the entry, also to root.
    ASSERT_TRUE(QDir(QDir(configHome).filePath("autostart")).removeRecursively());
    // A plain file named "autostart" stands where the folder belongs, so writing the entry fails.
    // The model must then report what the system accepted, not what was asked.
    QFile blocker(QDir(configHome).filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model.setOpenAtLogin(true);
    EXPECT_FALSE(model.openAtLogin());
}

TEST(AppModelTest, PrinterNameOnlyWithARememberedPrinter)
{
    AppModel model;
    // A stored name alone is not enough: printerName stays empty until a printer ID is remembered,
    // and clearing the name empties it again.
    Settings::setPrinterName(std::string("ITPP130B-5C2E"));
    EXPECT_EQ(model.printerName(), std::nullopt);
    Settings::setPrinterID(Uuid::random());
    EXPECT_EQ(model.printerName(), "ITPP130B-5C2E");
    Settings::setPrinterName(std::nullopt);
    EXPECT_EQ(model.printerName(), std::nullopt);
}

TEST(AppModelTest, PaneChangesNotify)
{
    AppModel model;
    int notices = 0;
    QObject::connect(&model, &AppModel::paneChanged, [&notices] { ++notices; });
    // One change gives one paneChanged notice.
    model.setPane(Pane::settings);
    EXPECT_EQ(model.pane(), Pane::settings);
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace dotwren::test
