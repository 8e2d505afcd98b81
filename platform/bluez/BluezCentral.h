#pragma once

#include "links/ble/BleCentral.h"
#include "links/ble/BleError.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezObjects.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <map>

namespace dotwren {

class BleCentralDelegate;
class BluezPeripheral;

// The Bluetooth LE central over BlueZ. Made on its queue, it keeps a context object there: every
// D-Bus reply and signal arrives there, and so does every callback to the delegate, which ends with it.
class BluezCentral : public BleCentral {
public:
    explicit BluezCentral(BleCentralDelegate& delegate);
    ~BluezCentral() override;

    BleCentralState state() const override { return m_state; }
    void scanForPeripherals() override;
    void stopScan() override;
    std::vector<std::shared_ptr<BlePeripheral>> retrievePeripherals(const Uuid& identifier) override;
    std::vector<std::shared_ptr<BlePeripheral>> retrieveConnectedPeripherals(const BleUuid& service) override;
    void connect(const std::shared_ptr<BlePeripheral>& peripheral) override;
    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) override;

    // What the peripherals use, on the queue.
    const BluezObjects& objects() const { return m_objects; }
    // Lives as long as the central, on its queue.
    QObject* context() const { return m_context.get(); }
    // Runs the work in a later turn of the queue's loop, unless the central is gone by then.
    void post(std::function<void()> work);
    // Sends the call; its reply reaches done on the queue, unless the central is gone by then.
    void call(const QDBusMessage& message, BluezReply done = {});

private:
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);
    void subscribe(const QDBusConnection& bus);
    void checkBus();
    void load();
    void loaded(const QDBusMessage& reply);
    void lost();
    BleCentralState currentState() const;
    void updateState();
    void adapterCall(const char* method, const QVariantList& arguments);
    void startDiscovery();
    void failAttempts(const std::map<QString, std::shared_ptr<BluezPeripheral>>& peripherals);
    bool attemptUnderWay(const QString& path, const BluezPeripheral& peripheral) const;
    void startConnect(const std::shared_ptr<BluezPeripheral>& peripheral, int attempt);
    void linkEnded(const QString& path);
    void finishConnect(const std::shared_ptr<BluezPeripheral>& peripheral, const std::optional<BleError>& error);
    void deviceChanged(const QString& path, const QVariantMap& changed);
    void reportDiscovery(const QString& path);
    void reportLinkDown(BluezPeripheral& peripheral);
    std::shared_ptr<BluezPeripheral> peripheral(const QString& path);
    std::optional<std::string> deviceName(const QString& path) const;
    // The peripheral, when it is the one the central keeps for its device; none for a stale one.
    std::shared_ptr<BluezPeripheral> own(const std::shared_ptr<BlePeripheral>& peripheral) const;
    // The peripheral whose device holds the object at the path.
    std::shared_ptr<BluezPeripheral> holder(const QString& path) const;

    BleCentralDelegate& m_delegate;
    BluezObjects m_objects;
    bool m_loaded = false;
    bool m_denied = false;
    // BlueZ is not on the bus at all, as far as the last look told.
    bool m_absent = false;
    // A scan is wanted: it goes to every daemon that comes up while it lasts.
    bool m_scanning = false;
    BleCentralState m_state = BleCentralState::unknown;
    std::map<QString, std::shared_ptr<BluezPeripheral>> m_peripherals;
    // Connection attempts waiting for our previous link to the device to end.
    std::map<QString, int> m_waiting;
    // Connection attempts whose Connect call BlueZ has not answered yet.
    std::map<QString, int> m_connecting;
    // Connection attempts whose link is up, waiting for BlueZ to resolve the services.
    std::map<QString, int> m_resolving;
    std::unique_ptr<QObject> m_context;
    // The bus connection subscribed on, and the objects receiving from it, owned by the context.
    QString m_busName;
    QObject* m_subscriptions = nullptr;
};

} // namespace dotwren
