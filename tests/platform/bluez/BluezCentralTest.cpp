/*
 * Tests the BleCentral that blePlatform builds on a fake BlueZ, using a Recorder as delegate for
 * both the central and its peripherals. The fixture builds the central on a SerialQueue and waits
 * for a powered-on state report. Tests then call the central only inside queue.sync and read the
 * Recorder there too, since its lists are touched only on that queue. The Recorder chains the
 * steps the way the transport does: a connect starts service discovery, each service gets
 * characteristic discovery, and each notify characteristic gets setNotifyValue. The fixture
 * destroys the central on the queue before the world goes away.
 */
#include "core/base/SerialQueue.h"
#include "core/settings/PrinterProfile.h"
#include "links/ble/BleCentral.h"
#include "links/ble/BleCentralDelegate.h"
#include "links/ble/BleCharacteristic.h"
#include "links/ble/BlePeripheral.h"
#include "links/ble/BlePeripheralDelegate.h"
#include "links/ble/BlePlatform.h"
#include "links/ble/BleService.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace dotwren::test {
namespace {

// Records what the central reports, and drives a peripheral from connection to notifications as the
// transport does. Touched on the queue only, except the count of callbacks that came elsewhere.
class Recorder : public BleCentralDelegate, public BlePeripheralDelegate {
public:
    explicit Recorder(SerialQueue& queue)
        : m_queue(queue)
    {
    }

    // Every callback goes through note, so events keeps the order of arrival and offQueue counts
    // callbacks that did not run on the queue.
    void centralManagerDidUpdateState(BleCentralState state) override
    {
        note("state");
        // The fixture waits on this flag before any test starts.
        poweredOn = state == BleCentralState::poweredOn;
    }
    void centralManagerDidDiscover(
        const std::shared_ptr<BlePeripheral>&, const std::optional<std::string>&, int) override
    {
        note("discover");
    }
    void centralManagerDidConnect(const std::shared_ptr<BlePeripheral>& peripheral) override
    {
        note("connect");
        // The recorder makes itself the peripheral's delegate before discovery starts, so the
        // service and characteristic callbacks come back to it.
        peripheral->setDelegate(this);
        peripheral->discoverServices();
    }
    void centralManagerDidFailToConnect(const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>&) override
    {
        note("fail");
    }
    void centralManagerDidDisconnectPeripheral(
        const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>&) override
    {
        note("disconnect");
    }
    void peripheralDidDiscoverServices(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>&) override
    {
        note("services");
        for (const auto& service : peripheral->services())
            peripheral->discoverCharacteristics(service);
    }
    void peripheralDidDiscoverCharacteristicsFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleService>& service, const std::optional<BleError>&) override
    {
        note("characteristics");
        for (const auto& characteristic : service->characteristics())
            if (characteristic->properties() & BleCharacteristic::notify)
                peripheral->setNotifyValue(true, characteristic);
    }
    void peripheralDidWriteValueFor(const std::shared_ptr<BlePeripheral>&, const std::shared_ptr<BleCharacteristic>&,
        const std::optional<BleError>&) override
    {
        note("written");
    }
    void peripheralDidUpdateValueFor(const std::shared_ptr<BlePeripheral>&,
        const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>&) override
    {
        note("value");
        values.push_back(characteristic->value());
    }

    std::vector<std::string> events;
    std::vector<std::vector<std::uint8_t>> values;
    bool poweredOn = false;
    // This counter is atomic because note may run off the queue, which is exactly the case it
    // counts, while the test reads it from another thread.
    std::atomic<int> offQueue = 0;

private:
    void note(const std::string& event)
    {
        if (!m_queue.isCurrent())
            ++offQueue;
        events.push_back(event);
    }

    SerialQueue& m_queue;
};

class BluezCentralTest : public testing::Test {
protected:
    BluezCentralTest()
        : world(setup())
    {
        // The central is built on the queue and given that same queue, so the test can check that
        // every delegate call arrives there.
        central = queue.sync([this] { return blePlatform()->makeCentral(recorder, queue); });
        // The constructor runs the main loop until the recorder, read on the queue, sees powered
        // on.
        EXPECT_TRUE(processUntil([this] { return queue.sync([this] { return recorder.poweredOn; }); }));
    }

    ~BluezCentralTest() override
    {
        // The central is reset on the queue it was built on, before the recorder and queue it
        // refers to are destroyed.
        queue.sync([this] { central.reset(); });
    }

    static FakeBluez::Setup setup()
    {
        FakeBluez::Setup setup;
        // The world holds one known LE device with default fields. The fixture's address member
        // copies that device's default address.
        setup.le = { FakeBluez::LeDevice() };
        setup.le[0].known = true;
        return setup;
    }

    std::shared_ptr<BlePeripheral> printer()
    {
        // The peripheral is looked up by the ID that PrinterProfile derives from the address.
        // at(0) throws if the lookup returns nothing.
        return queue.sync([this] { return central->retrievePeripherals(*PrinterProfile::classicID(address)).at(0); });
    }

    const std::string address = FakeBluez::LeDevice().address;
    BluezWorld world;
    SerialQueue queue { "dotwren.ble" };
    Recorder recorder { queue };
    std::unique_ptr<BleCentral> central;
};

TEST_F(BluezCentralTest, EveryCallbackArrivesOnTheQueueInTheTransportsOrder)
{
    const auto peripheral = printer();
    queue.sync([&] { central->connect(peripheral); });
    // StartNotify is the last step the recorder drives, so once it appears a notification can be
    // delivered.
    ASSERT_TRUE(processUntil([&] { return world.fake().count("StartNotify") == 1; }));

    world.fake().notify(address, QByteArray("OK"));

    ASSERT_TRUE(processUntil([&] { return queue.sync([&] { return !recorder.values.empty(); }); }));
    queue.sync([&] {
        // There are two characteristics events because the recorder asks for characteristics once
        // per discovered service.
        EXPECT_EQ(recorder.events,
            (std::vector<std::string> {
                "state", "connect", "services", "characteristics", "characteristics", "value" }));
        EXPECT_EQ(recorder.values.at(0), (std::vector<std::uint8_t> { 'O', 'K' }));
    });
    // No callback arrived on another thread.
    EXPECT_EQ(recorder.offQueue, 0);
}

TEST_F(BluezCentralTest, NothingReachesTheDelegateOnceTheCentralIsGone)
{
    const auto peripheral = printer();
    queue.sync([&] {
        central->connect(peripheral);
        // The central is reset in the same queue block as connect, so the connect is still in
        // flight when the central goes away.
        central.reset();
    });

    ASSERT_TRUE(processUntil([&] { return world.fake().count("Connect") == 1; }));
    // This extra wait gives any late callback time to arrive, if one were still coming.
    processFor(std::chrono::milliseconds(200));
    queue.sync([&] { EXPECT_EQ(recorder.events, std::vector<std::string> { "state" }); });
}

// bluetoothd restarted: the device objects from before it stand for nothing. An attempt on one ends
// at once, without a Connect on the wire, while the device's new object connects.
TEST_F(BluezCentralTest, AnAttemptOnADeviceObjectFromBeforeABluetoothRestartFailsAtOnce)
{
    const auto stale = printer();
    const auto states = [&] {
        return queue.sync([&] { return std::count(recorder.events.begin(), recorder.events.end(), "state"); });
    };
    world.fake().restart();
    // Three state reports means the one at start plus two from the restart, and the last of them
    // must be powered on.
    ASSERT_TRUE(processUntil([&] { return states() == 3 && queue.sync([&] { return recorder.poweredOn; }); }));
    const auto fresh = printer();
    // After the restart, looking the device up again gives a different peripheral object.
    ASSERT_NE(fresh, stale);

    queue.sync([&] { central->connect(stale); });
    ASSERT_TRUE(processUntil([&] { return queue.sync([&] { return recorder.events.back() == "fail"; }); }));
    // Connect is counted before the fresh attempt. A count of 0 here and 1 afterwards shows only
    // the fresh object reached Connect.
    EXPECT_EQ(world.fake().count("Connect"), 0u);

    queue.sync([&] { central->connect(fresh); });
    EXPECT_TRUE(processUntil([&] { return world.fake().count("StartNotify") == 1; }));
    EXPECT_EQ(world.fake().count("Connect"), 1u);
}

} // namespace
} // namespace dotwren::test
