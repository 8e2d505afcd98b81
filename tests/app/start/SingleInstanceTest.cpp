#include "core/settings/SettingsStore.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// Something holds the application's name but serves nothing there: a start must neither hand over
// into the void and report success, nor run beside it.
TEST(SingleInstanceTest, AStartFailsWhenTheNamesOwnerDoesNotAnswer)
{
    PrivateBus bus;
    QDBusConnection holder = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "holder");
    ASSERT_TRUE(holder.isConnected());
    ASSERT_TRUE(holder.registerService("org.orvenal.Dotwren"));

    const ProgramRun run = runDotwren({ "app", "--port", "0" });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(isOneLogLine(
        run.err, "Error: Dotwren is already running but does not answer. Quit it, then open Dotwren again."))
        << run.err;
    // It ended before it touched the settings or the job port.
    EXPECT_EQ(run.err.find("Listening"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(SettingsStore::path())));
    QDBusConnection::disconnectFromBus("holder");
}

} // namespace
} // namespace dotwren
