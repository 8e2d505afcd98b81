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
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fstream>

namespace dotwren {
namespace {

using namespace test;

void closeAssistant()
{
    if (QWidget* window = WizardWindow::shared().window())
        window->close();
    processUntil([] { return !WizardWindow::shared().isOpen(); });
}

// A notice's buttons and the print window's notices reach the same dispatcher as the status menu.
TEST(RecoveryRoutesTest, NoticesAndThePrintWindowReachTheDispatcher)
{
    struct Row {
        const char* name;
        std::function<void()> choose;
        WizardStep step;
    };
    const Row rows[] = {
        { "a click on a not-found notice",
            [] {
                Notifier::shared().didReceive({ "default", { { "recovery", "changePrinter" } } });
            },
            WizardStep::connect },
        { "Troubleshoot on a notice whose remedy is trying again",
            [] {
                Notifier::shared().didReceive({ "fix", { { "recovery", "tryAgain" } } });
            },
            WizardStep::labels },
        { "the print window's notice", [] { runRecovery(Recovery::changePrinter); }, WizardStep::connect },
    };
    routeRecoveries();
    for (const Row& row : rows) {
        closeAssistant();
        WizardWindow::shared().model().setStep(WizardStep::labels);
        row.choose();
        EXPECT_TRUE(processUntil([] { return WizardWindow::shared().isOpen(); })) << row.name;
        EXPECT_EQ(WizardWindow::shared().model().step(), row.step) << row.name;
    }
}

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
        useLook(look);
        QMessageBox* alert = show();
        const QImage image = saveScreenshot(*alert, "start", state, look);
        EXPECT_GE(image.width(), alert->sizeHint().width());
        alert->close();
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
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    routeRecoveries();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.choose();
        row.choose();
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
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
    screenshotEachLook(showBluetoothSettingsAlert, "bluetooth-settings-alert");
    setDesktopLauncher(nullptr);
}

TEST(RecoveryRoutesTest, WithoutPrinterSettingsOrABrowserAnAlertSaysWhatToOpenInstead)
{
    // A desktop with no settings program and no browser.
    setenv("PATH", makeTempDir("no-programs").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    routeRecoveries();
    SystemSettings::openPrinters();
    ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text(), "Printer settings didn’t open");
    EXPECT_TRUE(shownAlert()->informativeText().contains("http://localhost:631/printers/"));
    shownAlert()->close();
    screenshotEachLook(showPrinterSettingsAlert, "printer-settings-alert");
    setDesktopLauncher(nullptr);
}

// A change made in the Settings pane that the file refused: the user is told where, and why.
TEST(RecoveryRoutesTest, ASettingThatWasNotSavedGetsAnAlert)
{
    reportUnsavedSettings();
    AppModel model;
    const std::string blocker = std::string(getenv("HOME")) + "/not-a-folder";
    std::ofstream(blocker) << "a file where the settings folder should be";
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    for (const Look look : looks) {
        useLook(look);
        model.setDensity(look == Look::dark ? 3 : 4);
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        QMessageBox* alert = shownAlert();
        EXPECT_EQ(alert->text(), "Your change wasn’t saved");
        EXPECT_TRUE(alert->informativeText().contains(
            QString::fromStdString(blocker + "/config/com.orvenal.plattix.settings.ini: the file or its folder")))
            << alert->informativeText().toStdString();
        const QImage image = saveScreenshot(*alert, "start", "settings-not-saved-alert", look);
        EXPECT_GE(image.width(), alert->sizeHint().width());
        alert->close();
        processUntil([] { return shownAlert() == nullptr; });
    }
    SettingsStore::setWriteFailureHandler({});
}

} // namespace
} // namespace dotwren
