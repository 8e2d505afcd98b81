/*
 * Tests that every way of asking for a recovery ends in one handling once routeRecoveries has
 * connected it: a notice's response, the status menu's handler, the print window's runRecovery,
 * the system settings calls and the settings store's write failures. Recoveries that lead to setup
 * are checked by the step the shared wizard shows. Those that launch desktop programs are checked
 * on a desktop stripped of them, where an alert must say what to open instead. Alerts are found
 * among the top-level widgets, and each one is closed and waited for before the next row, so that
 * a row only sees its own alert.
 */
#include "app/start/AppWiring.h"

#include "app/kit/RecoveryHook.h"
#include "app/models/AppModel.h"
#include "app/start/RecoveryDispatch.h"
#include "app/start/SettingsAlerts.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/SettingsStore.h"
#include "jobs/notices/Notifier.h"
#include "jobs/system/DesktopLauncher.h"
#include "jobs/system/SystemSettings.h"
#include "platform/desktop/LinuxDesktopLauncher.h"
#include "tests/support/MainLoop.h"
#include "tests/support/Screenshot.h"
#include "tests/support/StandInPrograms.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace dotwren {
namespace {

using namespace test;

// Closes the shared wizard if it has a window and waits until it reports closed, so that a row's
// later isOpen check can only pass if that row reopens it.
void closeAssistant()
{
    if (QWidget* window = WizardWindow::shared().window())
        window->close();
    processUntil([] { return !WizardWindow::shared().isOpen(); });
}

// A notice's buttons and the print window's notices reach the same dispatcher as the status menu.
TEST(RecoveryRoutesTest, NoticesAndThePrintWindowReachTheDispatcher)
{
    // Each row gives a way to ask for a recovery and the wizard step that must be showing
    // afterwards.
    struct Row {
        const char* name;
        std::function<void()> choose;
        WizardStep step;
    };
    const Row rows[] = {
        { "a click on a not-found notice",
            [] {
                // A notice response: the first string is the action the notice reports, and the
                // map carries the recovery's name under the key "recovery".
                Notifier::shared().didReceive({ "default", { { "recovery", "changePrinter" } } });
            },
            WizardStep::connect },
        { "Troubleshoot on a notice whose remedy is trying again",
            [] {
                // The expected step equals the labels step set before each row, so trying again
                // opens the wizard without moving it.
                Notifier::shared().didReceive({ "fix", { { "recovery", "tryAgain" } } });
            },
            WizardStep::labels },
        { "the print window's notice", [] { runRecovery(Recovery::changePrinter); }, WizardStep::connect },
    };
    // Connected once, before the rows; every row then goes through the same routes.
    routeRecoveries();
    for (const Row& row : rows) {
        closeAssistant();
        // Starting at labels means a row that expects connect proves the recovery moved the step,
        // and a row that expects labels proves it did not.
        WizardWindow::shared().model().setStep(WizardStep::labels);
        row.choose();
        EXPECT_TRUE(processUntil([] { return WizardWindow::shared().isOpen(); })) << row.name;
        EXPECT_EQ(WizardWindow::shared().model().step(), row.step) << row.name;
    }
}

// Returns the first visible message box among the top-level widgets, or null; hidden boxes are
// skipped because a closed box can still be a top-level widget.
QMessageBox* shownAlert()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// Shows the alert in each look, writes its screenshot and checks that its whole text fits.
void screenshotEachLook(const std::function<QMessageBox*()>& show, const QString& state)
{
    for (const Look look : looks) {
        // The look is switched before the alert is built, so each screenshot shows the alert in
        // that look.
        useLook(look);
        QMessageBox* alert = show();
        const QImage image = saveScreenshot(*alert, "start", state, look);
        // A screenshot at least as wide as the alert's size hint means no part of its text was cut
        // off.
        EXPECT_GE(image.width(), alert->sizeHint().width());
        alert->close();
        // Waiting for the alert to go keeps the next look's shownAlert checks from finding this
        // one.
        processUntil([] { return shownAlert() == nullptr; });
    }
}

TEST(RecoveryRoutesTest, WithoutABluetoothSettingsProgramAnAlertSaysWhatToOpenInstead)
{
    struct Row {
        const char* name;
        std::function<void()> choose;
    };
    const Row rows[] = {
        { "the status menu's item", [] { handle(Recovery::openBluetoothSettings); } },
        { "Troubleshoot on a notice",
            [] {
                Notifier::shared().didReceive({ "fix", { { "recovery", "openBluetoothSettings" } } });
            } },
        { "the printer pane's button", [] { SystemSettings::open(Recovery::openBluetoothSettings); } },
    };
    // A desktop with no settings program at all.
    setenv("PATH", makeTempDir("no-programs").c_str(), 1);
    // An unknown desktop with the Linux launcher and an empty PATH: no settings program can be
    // found, so every route has to fall back to the alert.
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    routeRecoveries();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.choose();
        // Asking twice checks that a repeated request does not stack a second alert.
        row.choose();
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        // A short extra wait gives a second alert time to appear before the visible boxes are
        // counted.
        processFor(std::chrono::milliseconds(50));
        QMessageBox* alert = shownAlert();
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox*>(window) && window->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "asked twice, one alert";
        EXPECT_EQ(alert->text(), "Bluetooth settings didn’t open");
        EXPECT_TRUE(alert->informativeText().contains("bluetoothctl power on"));
        alert->close();
        processUntil([] { return shownAlert() == nullptr; });
    }
    // The function that shows the alert is handed in directly, so the screenshots cover exactly
    // what the routes show.
    screenshotEachLook(showBluetoothSettingsAlert, "bluetooth-settings-alert");
    // The launcher is reset so later tests don't run against the Linux launcher.
    setDesktopLauncher(nullptr);
}

TEST(RecoveryRoutesTest, WithoutPrinterSettingsOrABrowserAnAlertSaysWhatToOpenInstead)
{
    // A desktop with no settings program, and either no opener or one that finds no browser.
    const std::map<std::string, Behaviour> desktops[] = { {}, { { "xdg-open", Behaviour::complainsAndFails } } };
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    routeRecoveries();
    for (const auto& installed : desktops) {
        SCOPED_TRACE(installed.empty() ? "no opener" : "an opener without a browser");
        const StandInPrograms programs(installed);
        SystemSettings::openPrinters();
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(shownAlert()->text(), "Printer settings didn’t open");
        // The fallback must name the printing system's local web page for printers.
        EXPECT_TRUE(shownAlert()->informativeText().contains("http://localhost:631/printers/"));
        shownAlert()->close();
        processUntil([] { return shownAlert() == nullptr; });
    }
    screenshotEachLook(showPrinterSettingsAlert, "printer-settings-alert");
    setDesktopLauncher(nullptr);
}

// A change made in the Settings pane that the file refused: the user is told where and why, and the
// control goes back to the stored value, as the alert says.
TEST(RecoveryRoutesTest, ASettingThatWasNotSavedGetsAnAlertAndIsUndone)
{
    // Installs the alert for refused writes; it is removed at the end of the test so that later
    // tests are not affected.
    reportUnsavedSettings();
    AppModel model;
    // The value before any change; every refused change must leave density here.
    const int stored = model.density();
    struct Row {
        const char* name;
        std::function<void()> block;
        std::string reason;
    };
    const std::string home = std::string(getenv("HOME"));
    const Row rows[] = {
        { "a file in the way of the folder",
            [&] {
                // A regular file where the config folder's parent should be makes the settings
                // folder impossible to create.
                std::ofstream(home + "/not-a-folder") << "a file where the settings folder should be";
                setenv("XDG_CONFIG_HOME", (home + "/not-a-folder/config").c_str(), 1);
            },
            "the file or its folder can’t be written, or the disk is full" },
        { "a folder in the file's place",
            [&] {
                setenv("XDG_CONFIG_HOME", (home + "/folder").c_str(), 1);
                // A directory is created at the settings file's own path, so the store finds a
                // folder where it wants to write a file.
                std::filesystem::create_directories(SettingsStore::path());
            },
            "it is a folder, not a file" },
    };
    for (const Row& row : rows) {
        // Each row changes where settings go before its looks run; the second row replaces the
        // first row's setting.
        row.block();
        for (const Look look : looks) {
            SCOPED_TRACE(row.name);
            useLook(look);
            StderrCapture log;
            // The value reads back as stored right after the call, before any event is processed,
            // so the revert happens at once and only the alert waits for the event loop.
            model.setDensity(look == Look::dark ? 3 : 4);
            EXPECT_EQ(model.density(), stored);
            ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
            // A little more time lets a second log line or alert show up if the failure were
            // reported twice.
            processFor(std::chrono::milliseconds(100));
            const std::string written = log.finish();
            // Exactly one log line per refused change.
            EXPECT_EQ(occurrences(written, "Settings: density not saved"), 1) << written;
            QMessageBox* alert = shownAlert();
            EXPECT_EQ(alert->text(), "Your change wasn’t saved");
            EXPECT_EQ(alert->icon(), QMessageBox::Warning);
            EXPECT_EQ(alert->informativeText(),
                QString::fromStdString("Dotwren couldn’t write " + SettingsStore::path() + ": " + row.reason
                    + ". The setting is back to what it was; make the change again once that is fixed."));
            // Only the folder case is screenshotted, once per look.
            if (row.reason.starts_with("it is")) {
                const QImage image = saveScreenshot(*alert, "start", "settings-not-saved-alert", look);
                EXPECT_GE(image.width(), alert->sizeHint().width());
            }
            alert->close();
            processUntil([] { return shownAlert() == nullptr; });
        }
    }
    // The handler is cleared so that writes in later tests raise no alert.
    SettingsStore::setWriteFailureHandler({});
}

} // namespace
} // namespace dotwren
