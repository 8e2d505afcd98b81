#include "app/tray/MenuBarController.h"
#include "core/base/XdgFolders.h"
#include "jobs/system/DesktopLauncher.h"
#include "jobs/system/Setup.h"
#include "platform/desktop/LinuxDesktopLauncher.h"
#include "tests/support/MainLoop.h"
#include "tests/support/Screenshot.h"
#include "tests/support/StandInPrograms.h"
#include "tests/support/TrayMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// Returns the first visible message box among the top-level widgets, or nullptr. A closed box that
// still exists as a top-level widget is skipped.
QMessageBox* shownAlert()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

std::string opening(const QString& path) { return "xdg-open " + QUrl::fromLocalFile(path).toString().toStdString(); }

TEST(StatusMenuLinksTest, ShowLogOpensTheLogOrElseItsFolder)
{
    Setup::overrideInstalled(true);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    MenuBarController controller(Options {});
    const StandInPrograms programs({ { "xdg-open", Behaviour::exitsWithZero } });
    const QFileInfo log(QString::fromStdString(logFilePath()));
    // The test creates the log's folder and file itself, so it first checks that their path lies
    // under the home folder.
    ASSERT_TRUE(log.absoluteFilePath().startsWith(QDir::homePath()));
    QDir().mkpath(log.absolutePath());

    openMenu(controller.menu());
    // The log file has not been written yet, so this first trigger opens the folder; the expected
    // list below relies on that order.
    menuItem(controller.menu(), "Show Log")->trigger();
    ASSERT_TRUE(processUntil([&] { return programs.started().size() == 1; }));
    QFile file(log.absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    menuItem(controller.menu(), "Show Log")->trigger();
    ASSERT_TRUE(processUntil([&] { return programs.started().size() == 2; }));

    const std::vector<std::string> expected = { opening(log.absolutePath()), opening(log.absoluteFilePath()) };
    EXPECT_EQ(programs.started(), expected);
    // Gives a late alert time to appear before checking that none was shown.
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(shownAlert(), nullptr);
    setDesktopLauncher(nullptr);
}

// On a machine where nothing opens the log (no text viewer, no browser), the user learns where it is.
TEST(StatusMenuLinksTest, WhenNothingOpensTheLogAnAlertGivesItsPath)
{
    Setup::overrideInstalled(true);
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    MenuBarController controller(Options {});
    const StandInPrograms programs({ { "xdg-open", Behaviour::complainsAndFails } });
    const QFileInfo log(QString::fromStdString(logFilePath()));
    QDir().mkpath(log.absolutePath());
    QFile file(log.absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A fresh alert is raised, checked and grabbed in each look.
    for (const Look look : looks) {
        useLook(look);
        openMenu(controller.menu());
        menuItem(controller.menu(), "Show Log")->trigger();
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        QMessageBox* alert = shownAlert();
        EXPECT_EQ(alert->text(), "The log didn’t open");
        EXPECT_EQ(alert->icon(), QMessageBox::Warning);
        EXPECT_TRUE(alert->informativeText().contains(log.absoluteFilePath()))
            << alert->informativeText().toStdString();
        const QImage image = saveScreenshot(*alert, "tray", "log-not-opened-alert", look);
        // The grabbed image must be at least as wide as the alert's size hint.
        EXPECT_GE(image.width(), alert->sizeHint().width());
        alert->close();
        // Waits for the alert to go, so the next look's shownAlert() cannot find this one.
        processUntil([] { return shownAlert() == nullptr; });
    }
    setDesktopLauncher(nullptr);
}

} // namespace
} // namespace dotwren
