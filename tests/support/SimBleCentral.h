#pragma once

#include "links/ble/BleCentral.h"
#include "links/ble/BleCentralDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {
class SerialQueue;
}

namespace dotwren::test {

class SimBlePeripheral;
class SimBleRadio;

// A central over the simulated radio. Like a real one it answers every request later, on its
// queue; and it holds its user to the rules of the interface: every call on the queue.
class SimBleCentral : public BleCentral {
public:
    SimBleCentral(std::shared_ptr<SimBleRadio> radio, BleCentralDelegate& delegate, SerialQueue& queue);
    ~SimBleCentral() override;

    BleCentralState state() const override;
    void scanForPeripherals() override;
    void stopScan() override;
    std::vector<std::shared_ptr<BlePeripheral>> retrievePeripherals(const Uuid& identifier) override;
    std::vector<std::shared_ptr<BlePeripheral>> retrieveConnectedPeripherals(const BleUuid& service) override;
    void connect(const std::shared_ptr<BlePeripheral>& peripheral) override;
    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) override;

    // From the radio, on any thread: each report reaches the delegate later on the queue.
    void reportState(BleCentralState state);
    void reportDiscovery(const Uuid& id, const std::optional<std::string>& localName, int rssi);
    void reportNotification(const Uuid& id, const BleUuid& characteristic, const std::vector<std::uint8_t>& bytes);

    // For the peripherals.
    void post(std::function<void()> work);
    BleCentralDelegate& delegate() const { return m_delegate; }
    const std::shared_ptr<SimBleRadio>& radio() const { return m_radio; }
    void requireQueue() const;

private:
    std::shared_ptr<SimBlePeripheral> peripheral(const Uuid& id);
    std::shared_ptr<SimBlePeripheral> simulated(const std::shared_ptr<BlePeripheral>& peripheral) const;

    std::shared_ptr<SimBleRadio> m_radio;
    BleCentralDelegate& m_delegate;
    SerialQueue& m_queue;
    // Work posted to the queue runs only while this lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    BleCentralState m_state = BleCentralState::unknown;
    std::map<Uuid, std::shared_ptr<SimBlePeripheral>> m_peripherals;
};

} // namespace dotwren::test
