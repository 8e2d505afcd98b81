#pragma once

#include "links/ble/BleCentralState.h"
#include "links/ble/BlePlatform.h"
#include "links/ble/BleWriteType.h"
#include "tests/support/SimBleDevice.h"

#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace dotwren::test {

class SimBleCentral;

// The simulated Bluetooth LE world of a test: the adapter's state, the devices within reach and
// how they behave, the system's paired devices. Installed as the process's platform, it makes a
// simulated central for each transport and records what the transports did.
class SimBleRadio : public BlePlatform, public std::enable_shared_from_this<SimBleRadio> {
public:
    // A fresh radio (powered on, Bluetooth allowed, nothing in reach), installed process-wide.
    static std::shared_ptr<SimBleRadio> install();

    void setState(BleCentralState state);
    void setAuthorization(BleAuthorization authorization);
    void setPairedDeviceNames(std::vector<std::optional<std::string>> names);
    // The device advertises at once to every central that is scanning.
    Uuid addDevice(SimBleDevice device);
    void changeDevice(const Uuid& id, const std::function<void(SimBleDevice&)>& change);
    // One more advertisement with the device's current name and signal.
    void advertise(const Uuid& id);
    // The printer sends bytes on the characteristic whose notifications are on.
    void sendFromPrinter(const Uuid& id, const std::vector<std::uint8_t>& bytes);

    // Runs the work once, the next time a central reads the adapter's state or starts a search: a
    // test's change that must land while the transport waits, however slowly the machine runs.
    void atNextStateRead(std::function<void()> work);
    void atNextScanStart(std::function<void()> work);

    int connectAttempts(const Uuid& id) const;
    int cancels(const Uuid& id) const;
    bool isConnected(const Uuid& id) const;
    std::vector<SimWrite> writes(const Uuid& id) const;
    std::set<BleUuid> notifying(const Uuid& id) const;
    int scanStarts() const;
    int scanStops() const;
    bool isScanning() const;

    BleAuthorization authorization() const override;
    std::vector<std::optional<std::string>> pairedDeviceNames() const override;
    std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate& delegate, SerialQueue& queue) override;

    // What a write did to the link.
    struct WriteOutcome {
        bool confirmed = false;
        std::optional<BleError> error;
        bool linkLost = false;
    };

    // The side the simulated centrals and peripherals use, on their queue.
    BleCentralState state() const;
    // A central's transport read the state it was told.
    void stateRead();
    void attach(SimBleCentral& central);
    void detach(SimBleCentral& central);
    void startScan(SimBleCentral& central);
    void stopScan(SimBleCentral& central);
    bool isKnown(const Uuid& id) const;
    std::vector<Uuid> connectedOffering(const BleUuid& service) const;
    SimConnect connect(const Uuid& id, SimBleCentral& central);
    // Whether the link was up.
    bool cancel(const Uuid& id, const SimBleCentral& central);
    bool isLinked(const Uuid& id, const SimBleCentral& central) const;
    SimBleDevice device(const Uuid& id) const;
    bool hasRoom(const Uuid& id) const;
    WriteOutcome write(const Uuid& id, const SimBleCentral& central, const BleUuid& characteristic, BleWriteType type,
        const std::vector<std::uint8_t>& bytes);
    void setNotifying(const Uuid& id, const BleUuid& characteristic, bool enabled);

private:
    struct Entry {
        SimBleDevice config;
        int attempts = 0;
        int cancels = 0;
        SimBleCentral* link = nullptr;
        std::size_t received = 0;
        int writesWithResponse = 0;
        std::vector<SimWrite> writes;
        std::set<BleUuid> notifying;
    };

    Entry& entry(const Uuid& id);
    const Entry& entry(const Uuid& id) const;
    void advertiseLocked(const Entry& entry);
    bool stalled(const Entry& entry) const;

    mutable std::mutex m_lock;
    BleCentralState m_state = BleCentralState::poweredOn;
    BleAuthorization m_authorization = BleAuthorization::allowedAlways;
    std::vector<std::optional<std::string>> m_paired;
    std::vector<Entry> m_devices;
    std::vector<SimBleCentral*> m_centrals;
    std::set<SimBleCentral*> m_scanning;
    std::function<void()> m_atStateRead;
    std::function<void()> m_atScanStart;
    int m_scanStarts = 0;
    int m_scanStops = 0;
};

} // namespace dotwren::test
