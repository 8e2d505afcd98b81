#include "jobs/status/AdapterPowerWatch.h"

#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/StatusCenter.h"
#include "platform/bluez/BluezBus.h"
#include "platform/bluez/BluezNames.h"
#include "tests/support/BluezWorld.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

#include <chrono>

namespace dotwren::test {
namespace {

void setLastError(const UserError& error)
{
    StatusCenter::shared().update([&](StatusCenter::Snapshot& snapshot) {
        snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), error };
    });
}

std::string lastErrorTitle()
{
    const auto error = StatusCenter::shared().snapshot().lastError;
    return error ? error->error.title : "none";
}

// Until the watch has heard every change the fake adapter made so far: the adapter's signals reach this
// process before the answer to a call made after them, and the job queue, where the watch hears them,
// takes them before work given to it afterwards.
void watchHeardTheAdapter()
{
    bluezBus().call(QDBusMessage::createMethodCall(
        bluez::service, bluez::rootPath, bluez::objectManager, QStringLiteral("GetManagedObjects")));
    jobQueue().sync([] {});
}

// Jobs failed while the adapter was off, in a process that never searched: each time the adapter comes
// on, an error of Bluetooth being off is cleared; any other error stays.
TEST(AdapterPowerWatchTest, TheAdapterComingOnClearsOnlyBluetoothBeingOff)
{
    struct Row {
        UserError error;
        std::string after;
    };
    const Row rows[] = {
        { UserError::bluetoothOff, "none" },
        { UserError::bluetoothOff, "none" },
        { UserError::noResponse, UserError::noResponse.title },
    };
    FakeBluez::Setup setup;
    setup.powered = false;
    setup.powerState = "off";
    BluezWorld world(setup);
    AdapterPowerWatch watch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.title);
        world.fake().setAdapter(true, false, "off");
        watchHeardTheAdapter();
        setLastError(row.error);
        watchHeardTheAdapter();
        EXPECT_EQ(lastErrorTitle(), row.error.title) << "still off";
        world.fake().setAdapter(true, true, "on");
        watchHeardTheAdapter();
        EXPECT_EQ(lastErrorTitle(), row.after);
    }
}

} // namespace
} // namespace dotwren::test
