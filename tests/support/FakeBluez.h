#pragma once

#include "core/base/SerialQueue.h"
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/SimulatedPhomemo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren::test {

class FakeBluezObject;
class FakeSocket;

// A BlueZ of the test's own: it owns org.bluez on the private system bus and exports an adapter,
// Bluetooth LE devices with the MUNBYN's serial data service, and paired Classic devices, backed by
// the simulated printers. Write sockets and RFCOMM sockets are socket pairs whose far ends reach the
// printers. It runs on a thread of its own; its accessors may be called from any other thread.
// It behaves as bluetoothd does where programs trip over it: Disconnect only starts a timer, the
// signal of a device is reported only when it changes enough, Connect answers before the services
// are resolved, write commands wait in an unbounded queue that drains at the link's speed, and the
// daemon can restart. Its times are in seconds of the transports' time scale.
class FakeBluez {
public:
    struct LeDevice {
        std::string name = "ITPP130B-5C2E";
        std::string address = "DC:0D:30:5C:2E:01";
        int rssi = -55;
        std::shared_ptr<SimulatedMunbyn> printer = std::make_shared<SimulatedMunbyn>();
        // BlueZ has it in its tree from the start, as a device seen before.
        bool known = false;
        // Advertises while the adapter discovers.
        bool advertising = true;
        bool offersAcquireWrite = true;
        // The data characteristic's flags: "write-without-response" and "write", or "write" alone.
        bool writeWithoutResponse = true;
        int mtu = 247;
        // BlueZ before 5.62 has no MTU property: only AcquireWrite tells the MTU.
        bool mtuProperty = true;
        // Bytes per second the link carries; write commands queue without limit in front of it.
        double linkBytesPerSecond = 40000;
        // Every Connect fails with this D-Bus error name and message.
        std::optional<std::pair<std::string, std::string>> connectError;
        // The link drops once the printer has received this many bytes.
        std::optional<std::size_t> dropAfterBytes;
        // The printer stops reading once it has received this many bytes: the link carries nothing
        // more and stays up, and bluetoothd's queue only grows. Once the link drops, it reads again.
        std::optional<std::size_t> stopReadingAfterBytes;
        // bluetoothd takes no more writes after this many bytes: the write socket closes and WriteValue
        // fails, while the link stays up.
        std::optional<std::size_t> failWritesAfterBytes;
        // BlueZ keeps keys for it.
        bool paired = false;
        // How long Connect waits for the link to come up before it answers. A Disconnect meanwhile
        // cancels it (Connect fails "Cancelled"), and a restart meanwhile leaves it unanswered, so that
        // the bus tells the caller the daemon left.
        double connectSeconds = 0;
        // The link comes up and drops before the services are resolved, as when the printer lost the
        // keys BlueZ keeps and the encryption fails.
        bool dropsDuringDiscovery = false;
    };

    struct PairedDevice {
        std::string name = "PM-241-BT";
        std::string address = "00:1A:7D:DA:71:13";
        std::shared_ptr<SimulatedPhomemo> printer = std::make_shared<SimulatedPhomemo>();
        bool serialPort = true;
        // Every ConnectProfile fails with this D-Bus error name and message.
        std::optional<std::pair<std::string, std::string>> connectError;
        // How long ConnectProfile takes to open the serial port before it hands the socket over.
        double connectSeconds = 0;
    };

    struct Setup {
        bool adapter = true;
        bool powered = true;
        std::string powerState = "on";
        // Another program keeps a discovery running from the start.
        bool otherClientDiscovering = false;
        // How long a link stays up after Disconnect.
        double disconnectSeconds = 2;
        std::vector<LeDevice> le;
        std::vector<PairedDevice> paired;
    };

    // Takes org.bluez on the bus that DBUS_SYSTEM_BUS_ADDRESS names.
    explicit FakeBluez(Setup setup);
    ~FakeBluez();
    FakeBluez(const FakeBluez&) = delete;
    FakeBluez& operator=(const FakeBluez&) = delete;

    // The calls it answered, as "Method path" (the path from /org/bluez on), in order.
    std::vector<std::string> calls() const;
    // The calls that are the text, or begin with it and a blank ("Connect", "Connect /org/bluez/...").
    std::size_t count(const std::string& call) const;
    QVariantMap discoveryFilter() const;
    bool discovering() const;
    // Bytes that arrived through write sockets, and the largest single write among them.
    std::size_t socketBytes() const;
    std::size_t largestSocketWrite() const;
    // The options of each WriteValue, by "type".
    std::vector<std::string> writeValueTypes() const;

    // Runs the work on the fake's thread, where the simulated printers are driven.
    template <typename Work> auto sync(Work&& work) { return m_queue.sync(std::forward<Work>(work)); }

    // The printer sends the bytes as a notification of its notify characteristic.
    void notify(const std::string& address, const QByteArray& bytes);
    // Changes the first adapter (adapter false removes it) while the program runs.
    void setAdapter(bool present, bool powered, const std::string& powerState);
    struct Restart {
        // How long org.bluez has no owner before the new daemon takes it.
        double awaySeconds = 0;
        // The new daemon knows only paired devices: any other it finds again only by discovering it.
        bool forgetsDevices = false;
    };
    // bluetoothd restarts: it leaves the bus, every link drops, and it comes back as a new owner of
    // org.bluez that knows no registered profile, does not discover, and knows only the devices it
    // stores (paired ones, and those it was asked to connect to), without their signal.
    void restart();
    void restart(Restart how);
    // bluetoothd stops and does not come back.
    void quit();
    // Whether BlueZ reports the device connected.
    bool connected(const std::string& address) const;

private:
    friend class FakeBluezObject;

    // What waits in bluetoothd's queue for the link: a write command, or an ATT request, answered
    // once everything before it has left.
    struct Queued {
        QByteArray bytes;
        std::optional<QDBusMessage> request;
        QVariantList answer;
    };
    struct LeState {
        LeDevice setup;
        QString path;
        std::unique_ptr<FakeSocket> writeSocket {};
        std::deque<Queued> queue {};
        double credit = 0;
        // Bytes bluetoothd took for writing.
        std::size_t taken = 0;
        std::chrono::steady_clock::time_point lastDrain {};
        std::unique_ptr<QTimer> drain {};
        std::unique_ptr<QTimer> disconnecting {};
        bool stoppedReading = false;
        // A Connect waiting for the link, and the link coming up.
        std::optional<QDBusMessage> connecting {};
        std::unique_ptr<QTimer> linkUp {};
        // BlueZ stores the device, which then outlives a restart.
        bool stored = false;
    };
    struct PairedState {
        PairedDevice setup;
        QString path;
        std::unique_ptr<FakeSocket> serial {};
        std::unique_ptr<QTimer> disconnecting {};
        std::unique_ptr<QTimer> opening {};
    };

    // Everything below runs on the fake's own thread.
    void start();
    void stop();
    void join();
    void leave();
    bool handle(const QDBusMessage& message);
    void handleOnThread(const QDBusMessage& message);
    void reply(const QDBusMessage& message, const QVariantList& arguments = {});
    void fail(const QDBusMessage& message, const QString& name, const QString& text);
    void record(const QDBusMessage& message);

    void addObject(const QString& path, const QMap<QString, QVariantMap>& interfaces);
    void removeObject(const QString& path);
    void setProperty(const QString& path, const QString& interface, const QString& name, const QVariant& value);
    void invalidate(const QString& path, const QString& interface, const QString& name);
    void properties(const QDBusMessage& message);

    void adapterCall(const QDBusMessage& message);
    void startDiscovery();
    void advertise(LeState& device);
    void deviceCall(const QDBusMessage& message);
    void connectLe(const QDBusMessage& message, LeState& device);
    void linkUp(LeState& device);
    void leaveAsRestart(bool forgetsDevices);
    void forgetOnRestart(bool forgetsDevices);
    void disconnectLe(LeState& device);
    void resolveServices(const QString& path);
    void enqueue(LeState& device, Queued item);
    void drain(LeState& device);
    void startDisconnectTimer(std::unique_ptr<QTimer>& timer, std::function<void()> drop);
    void connectProfile(const QDBusMessage& message, PairedState& device);
    void handOverSerial(const QDBusMessage& message, PairedState& device);
    void hangUpSerial(PairedState& device);
    void characteristicCall(const QDBusMessage& message);
    void acquireWrite(const QDBusMessage& message, LeState& device);
    void writeValue(const QDBusMessage& message, LeState& device);
    // Counts the bytes in; false once bluetoothd takes no more.
    bool takes(LeState& device, std::size_t bytes);
    void printerReceived(LeState& device, std::span<const std::uint8_t> bytes);
    void phomemoReceived(PairedState& device, std::span<const std::uint8_t> bytes);

    QVariantMap leDeviceProperties(const LeState& device) const;
    void addGatt(const LeState& device);
    void removeGatt(const LeState& device);
    LeState* leAt(const QString& path);
    PairedState* pairedAt(const QString& path);

    Setup m_setup;
    mutable SerialQueue m_queue;
    QDBusConnection m_bus;
    // Each start on the bus is a connection of its own, and so a new owner of org.bluez.
    int m_generation = 0;
    bool m_onBus = false;
    // Brings the new daemon back after a restart.
    std::unique_ptr<QTimer> m_comeback;
    FakeBluezObject* m_object = nullptr;
    std::map<QString, QMap<QString, QVariantMap>> m_tree;
    std::vector<LeState> m_le;
    std::vector<PairedState> m_paired;
    std::optional<std::pair<QString, QString>> m_profile;
    std::vector<std::string> m_calls;
    QVariantMap m_filter;
    std::size_t m_socketBytes = 0;
    std::size_t m_largestSocketWrite = 0;
    std::vector<std::string> m_writeTypes;
};

} // namespace dotwren::test
