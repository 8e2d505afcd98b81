/*
 * Simulates a Bluetooth LE central on the shared simulated radio. Every request checks that it
 * runs on the queue, aborting otherwise, and then asks the radio at once. What the delegate hears
 * comes later through post, which drops the work once the central is destroyed. Peripherals are
 * made on first use, one per identifier, and kept, so every report or retrieve for an id hands
 * back the same object. The map is touched only on the queue.
 */
#include "tests/support/SimBleCentral.h"

#include "core/base/Log.h"
#include "core/base/SerialQueue.h"
#include "tests/support/SimBlePeripheral.h"
#include "tests/support/SimBleRadio.h"

#include <cstdlib>

namespace dotwren::test {

SimBleCentral::SimBleCentral(std::shared_ptr<SimBleRadio> radio, BleCentralDelegate& delegate, SerialQueue& queue)
    : m_radio(std::move(radio))
    , m_delegate(delegate)
    , m_queue(queue)
{
    requireQueue();
    m_radio->attach(*this);
}

SimBleCentral::~SimBleCentral()
{
    requireQueue();
    // Reset before detaching, so work already queued finds the token gone and does not touch this
    // central.
    m_alive.reset();
    m_radio->detach(*this);
}

void SimBleCentral::requireQueue() const
{
    if (!m_queue.isCurrent()) {
        say("SimBleCentral: called off its queue");
        std::abort();
    }
}

void SimBleCentral::post(std::function<void()> work)
{
    m_queue.async([alive = std::weak_ptr<bool>(m_alive), work = std::move(work)] {
        if (alive.lock())
            work();
    });
}

BleCentralState SimBleCentral::state() const
{
    requireQueue();
    // The cached state changes only in posted reportState work, so it lags a report until the
    // queue has run that work.
    m_radio->stateRead();
    return m_state;
}

void SimBleCentral::scanForPeripherals()
{
    requireQueue();
    m_radio->startScan(*this);
}

void SimBleCentral::stopScan()
{
    requireQueue();
    m_radio->stopScan(*this);
}

std::vector<std::shared_ptr<BlePeripheral>> SimBleCentral::retrievePeripherals(const Uuid& identifier)
{
    requireQueue();
    // An identifier the radio does not know gives an empty list, not a new peripheral.
    if (!m_radio->isKnown(identifier))
        return {};
    return { peripheral(identifier) };
}

std::vector<std::shared_ptr<BlePeripheral>> SimBleCentral::retrieveConnectedPeripherals(const BleUuid& service)
{
    requireQueue();
    std::vector<std::shared_ptr<BlePeripheral>> list;
    for (const Uuid& id : m_radio->connectedOffering(service))
        list.push_back(peripheral(id));
    return list;
}

void SimBleCentral::connect(const std::shared_ptr<BlePeripheral>& peripheral)
{
    requireQueue();
    const auto device = simulated(peripheral);
    const SimConnect outcome = m_radio->connect(device->identifier(), *this);
    // A silent outcome posts nothing, so the delegate hears neither success nor failure.
    if (outcome.kind == SimConnect::answers)
        post([this, device] { m_delegate.centralManagerDidConnect(device); });
    else if (outcome.kind == SimConnect::fails)
        post([this, device, error = outcome.error] { m_delegate.centralManagerDidFailToConnect(device, error); });
}

void SimBleCentral::cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral)
{
    requireQueue();
    const auto device = simulated(peripheral);
    // Only a cancel the radio accepts is answered, and the answer is a disconnect that carries no
    // error.
    if (m_radio->cancel(device->identifier(), *this))
        post([this, device] { m_delegate.centralManagerDidDisconnectPeripheral(device, std::nullopt); });
}

void SimBleCentral::reportState(BleCentralState state)
{
    post([this, state] {
        m_state = state;
        m_delegate.centralManagerDidUpdateState(state);
    });
}

void SimBleCentral::reportDiscovery(const Uuid& id, const std::optional<std::string>& localName, int rssi)
{
    // The peripheral is looked up inside the posted work, so a discovery reported from another
    // thread creates it on the queue.
    post([this, id, localName, rssi] { m_delegate.centralManagerDidDiscover(peripheral(id), localName, rssi); });
}

void SimBleCentral::reportNotification(
    const Uuid& id, const BleUuid& characteristic, const std::vector<std::uint8_t>& bytes)
{
    post([this, id, characteristic, bytes] { peripheral(id)->receiveNotification(characteristic, bytes); });
}

std::shared_ptr<SimBlePeripheral> SimBleCentral::peripheral(const Uuid& id)
{
    auto& known = m_peripherals[id];
    if (!known)
        known = std::make_shared<SimBlePeripheral>(*this, id);
    return known;
}

std::shared_ptr<SimBlePeripheral> SimBleCentral::simulated(const std::shared_ptr<BlePeripheral>& peripheral) const
{
    auto device = std::dynamic_pointer_cast<SimBlePeripheral>(peripheral);
    // Any peripheral that is not a SimBlePeripheral aborts the test.
    if (!device) {
        say("SimBleCentral: a peripheral it did not make");
        std::abort();
    }
    return device;
}

} // namespace dotwren::test
