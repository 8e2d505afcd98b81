#include "core/settings/SettingsStore.h"
#include "tests/support/AppLogFile.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/XDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dotwren {
namespace {

using namespace test;

// Something holds the application's name but serves nothing there: a start must neither hand over
// into the void and report success, nor run beside it. Started from the desktop it has no terminal,
// so it says why in an alert and in the log file, on an X server of the test's own.
TEST(SingleInstanceTest, AStartFailsWithAnAlertWhenTheNamesOwnerDoesNotAnswer)
{
    XDisplay display;
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot start here";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    PrivateBus bus;
    QDBusConnection holder = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "holder");
    ASSERT_TRUE(holder.isConnected());
    ASSERT_TRUE(holder.registerService("org.orvenal.Dotwren"));

    ServeProcess app(DOTWREN_BINARY, { "app", "--port", "0" });
    const std::string alert = display.waitForWindow("^Dotwren$");
    ASSERT_FALSE(alert.empty()) << app.log();
    const std::string message = "Dotwren is already running but does not answer. Quit it, then open Dotwren again.";
    EXPECT_TRUE(isOneLogLine(AppLogFile().text(), "Error: " + message)) << AppLogFile().text();
    display.keysIn(alert, { "Return" });
    EXPECT_EQ(app.waitForExit(), 1) << app.log();
    // It ended before it touched the settings or the job port.
    EXPECT_EQ(AppLogFile().text().find("Listening"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(SettingsStore::path())));
    QDBusConnection::disconnectFromBus("holder");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace
} // namespace dotwren
