#pragma once

#include "core/base/Guarded.h"
#include "core/base/SerialQueue.h"
#include "core/base/UserError.h"
#include "core/base/Uuid.h"
#include "links/base/NearbyDevice.h"
#include "links/ble/BleCentralDelegate.h"
#include "links/ble/BleCentralState.h"
#include "links/ble/BlePeripheralDelegate.h"
#include "links/ble/BleUuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace dotwren {

class BleCentral;
class BleCharacteristic;
class BlePeripheral;

// The Bluetooth LE transport of the MUNBYN printer: finds printers by their advertised names,
// opens the printer's serial data service and streams a job's bytes to it, paced and flow-controlled.
// Every operation blocks its caller and polls the state that the central's callbacks keep on the
// queue "dotwren.ble"; so no operation may be called on that queue.
class BLEPrinter : private BleCentralDelegate, private BlePeripheralDelegate {
public:
    using Bytes = std::vector<std::uint8_t>;
    using StateCallback = std::function<void(BleCentralState)>;
    using DevicesCallback = std::function<void(const std::vector<NearbyDevice>&)>;
    using DevicesTest = std::function<bool(const std::vector<NearbyDevice>&)>;
    using ProgressCallback = std::function<void(double)>;
    using CancelTest = std::function<bool()>;

    // The printer a connection reached.
    struct Reached {
        Uuid id;
        std::string name;
    };

    explicit BLEPrinter(const std::vector<std::string>& names);
    ~BLEPrinter() override;
    BLEPrinter(const BLEPrinter&) = delete;
    BLEPrinter& operator=(const BLEPrinter&) = delete;

    // Searches for the given time; returns the last list reported, best candidates first.
    std::vector<NearbyDevice> scan(double seconds, const DevicesCallback& onUpdate = {},
        const DevicesTest& stopWhen = {}, const CancelTest& isCancelled = {});
    // Opens the remembered printer, one already connected to the system, or the first one found.
    Reached connect(const std::optional<Uuid>& savedID, double scanSeconds = 20);
    // Writes one job over the open link; pacingMs is the pause in milliseconds per 180 bytes.
    void send(const Bytes& bytes, int chunk, double pacingMs, const ProgressCallback& progress = {},
        const CancelTest& isCancelled = {});
    void disconnect();
    // A matching device paired in the system's Bluetooth settings, which blocks this transport.
    std::optional<std::string> pairedInSettings() const;

    // Called on the main thread with every state the central reports.
    StateCallback onStateChange() const;
    void setOnStateChange(StateCallback callback);

    // The name filter, upper-cased.
    const std::vector<std::string>& names() const { return m_names; }

    static bool isAuthorized();
    static bool isDenied();

    static const BleUuid& serviceUUID();
    static const BleUuid& writeUUID();
    static const BleUuid& notifyUUID();
    static const std::set<BleUuid>& standardServices();

    // The bytes per write: the smaller of the link's limit and the chunk, never below 20.
    static int sliceLength(int maximumWrite, int chunk);
    // The pause after a slice in whole microseconds, pacingMs per 180 bytes.
    static std::uint32_t slicePauseMicroseconds(int sliceLength, double pacingMs);

private:
    struct Sighting {
        std::string name;
        int rssi = 0;
    };
    using ConnectError = std::variant<UserError, BleError>;

    void wait(double seconds, const UserError& error, const std::function<bool()>& condition);
    bool matches(const std::optional<std::string>& name) const;
    void ensurePoweredOn();
    // The error the central's state stands for; none when it is powered on.
    std::optional<UserError> stateFailure();
    std::vector<NearbyDevice> nearbyList() const;
    void open(std::shared_ptr<BlePeripheral> peripheral, double searchSeconds);
    std::shared_ptr<BlePeripheral> refind(const Uuid& id, double seconds, const UserError& failure);
    void attemptOpen(const std::shared_ptr<BlePeripheral>& peripheral);
    void discover(const std::shared_ptr<BlePeripheral>& peripheral);
    UserError connectFailure(const ConnectError& error) const;
    UserError searchFailure(const std::optional<UserError>& candidateError) const;
    void writeWithoutResponse(
        BlePeripheral& peripheral, const std::shared_ptr<BleCharacteristic>& writer, const Bytes& slice);
    void writeWithResponse(
        BlePeripheral& peripheral, const std::shared_ptr<BleCharacteristic>& writer, const Bytes& slice, int writes);
    void waitUntilSent(BlePeripheral& peripheral);
    void stopScan();

    void centralManagerDidUpdateState(BleCentralState state) override;
    void centralManagerDidDiscover(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::optional<std::string>& localName, int rssi) override;
    void centralManagerDidConnect(const std::shared_ptr<BlePeripheral>& peripheral) override;
    void centralManagerDidFailToConnect(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error) override;
    void centralManagerDidDisconnectPeripheral(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error) override;
    void peripheralDidDiscoverServices(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error) override;
    void peripheralDidDiscoverCharacteristicsFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleService>& service, const std::optional<BleError>& error) override;
    void peripheralDidWriteValueFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>& error) override;
    void peripheralDidFlushWrites(
        const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>& error) override;
    void peripheralDidUpdateValueFor(const std::shared_ptr<BlePeripheral>& peripheral,
        const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>& error) override;

    SerialQueue m_queue;
    const std::vector<std::string> m_names;
    // Set on the job queue and read on the main thread; shared with the reports still on their way.
    const std::shared_ptr<Guarded<StateCallback>> m_onStateChange;
    // The fields from here to m_flushed are touched only on m_queue.
    std::unique_ptr<BleCentral> m_central;
    std::shared_ptr<BlePeripheral> m_discovered;
    std::optional<std::string> m_discoveredName;
    // The device searched for again after a failed attempt, and where the search saw it.
    std::optional<Uuid> m_sought;
    std::shared_ptr<BlePeripheral> m_sighted;
    std::map<Uuid, Sighting> m_seen;
    bool m_isConnected = false;
    std::optional<ConnectError> m_connectError;
    int m_servicesLeft = -1;
    std::vector<std::shared_ptr<BleCharacteristic>> m_characteristics;
    int m_acks = 0;
    std::optional<BleError> m_writeError;
    bool m_flushed = false;
    // The open link, used on the calling thread only.
    std::shared_ptr<BlePeripheral> m_peripheral;
    std::shared_ptr<BleCharacteristic> m_writer;
};

} // namespace dotwren
