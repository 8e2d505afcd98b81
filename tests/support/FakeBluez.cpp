/*
 * Plays bluetoothd on the system bus for tests: one adapter, LE devices whose GATT write path
 * feeds a simulated printer, and paired devices whose serial port is handed to a registered
 * profile as a socket. Each bus call and the object tree m_tree (path, then interface, then
 * properties) are handled on the fake's own queue thread, and the public getters and test hooks
 * reach that thread through m_queue.sync. Changes to m_tree go through addObject, removeObject,
 * setProperty and invalidate, which send the matching ObjectManager or PropertiesChanged signals.
 * LE writes pass through a per-device queue drained at linkBytesPerSecond. Connects, disconnects
 * and service discovery run on single-shot timers scaled by the time scale.
 */
#include "tests/support/FakeBluez.h"

#include "links/base/TimeScale.h"
#include "platform/bluez/BluezObjects.h"
#include "tests/support/FakeSocket.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren::test {

namespace {

// The single adapter's object path; every device path is built below it by devicePath.
const QString adapterPath = "/org/bluez/hci0";
const QString adapterInterface = "org.bluez.Adapter1";
const QString deviceInterface = "org.bluez.Device1";
const QString serviceInterface = "org.bluez.GattService1";
const QString characteristicInterface = "org.bluez.GattCharacteristic1";
const QString propertiesInterface = "org.freedesktop.DBus.Properties";
const QString objectManagerInterface = "org.freedesktop.DBus.ObjectManager";
// Listed by a paired device only when its setup has a serial port, and the only profile UUID
// ConnectProfile accepts, compared lowercased.
const QString serialPort = "00001101-0000-1000-8000-00805f9b34fb";
// The LE data service and its write and notify characteristics, which addGatt places at
// service0010, char0011 and char0013.
const QString dataService = "49535343-fe7d-4ae5-8fa9-9fafd205e455";
const QString dataWrite = "49535343-8841-43f4-a8d4-ecbe34729bb3";
const QString dataNotify = "49535343-1e4d-4bd9-ba61-23c647249616";
// What a printer says back comes a moment after what it was sent.
constexpr double laterSeconds = 0.5;
// Service discovery ends this long after the link is up.
constexpr double discoverySeconds = 0.1;
// The link's queue is looked at this often, in real milliseconds.
constexpr int drainMs = 2;
// bluetoothd reports a device's new signal only when it moved this far, unless a filter asks for RSSI.
constexpr int rssiThreshold = 8;

// Follows BlueZ device naming, e.g. address aa:bb:cc:dd:ee:01 becomes
// /org/bluez/hci0/dev_AA_BB_CC_DD_EE_01.
QString devicePath(const std::string& address)
{
    return adapterPath + "/dev_" + QString::fromStdString(address).replace(':', '_').toUpper();
}

// Properties.Get answers with a D-Bus variant, so the value is wrapped before it is put in the
// reply.
QDBusVariant wrapped(const QVariant& value) { return QDBusVariant(value); }

} // namespace

// The whole object tree below "/", handed to FakeBluez on the fake's thread.
class FakeBluezObject : public QDBusVirtualObject {
public:
    explicit FakeBluezObject(FakeBluez& fake)
        : m_fake(fake)
    {
    }

    // Always claims the message; handle moves it onto the fake's thread when Qt delivers it on
    // another one.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override { return m_fake.handle(message); }
    QString introspect(const QString&) const override { return {}; }

private:
    FakeBluez& m_fake;
};

// Runs start on the fake's queue and waits for it, so the tree exists and org.bluez is owned by
// the time construction returns.
FakeBluez::FakeBluez(Setup setup)
    : m_setup(std::move(setup))
    , m_queue("fake-bluez")
    , m_bus(QString())
{
    m_queue.sync([this] { start(); });
}

// Tears down on the queue thread, which owns the timers and the bus connection.
FakeBluez::~FakeBluez()
{
    m_queue.sync([this] { stop(); });
}

// Fills the tree before join, so clients first meet these objects through GetManagedObjects.
void FakeBluez::start()
{
    // Registers the BlueZ D-Bus types so the object map and interface maps can be marshalled in
    // replies and signals.
    registerBluezTypes();
    if (m_setup.adapter)
        addObject(adapterPath,
            { { adapterInterface,
                { { "Address", "00:11:22:33:44:55" }, { "Powered", m_setup.powered },
                    { "PowerState", QString::fromStdString(m_setup.powerState) },
                    { "Discovering", m_setup.otherClientDiscovering } } } });
    addObject("/org/bluez", { { "org.bluez.ProfileManager1", {} } });
    // Every LE device gets state now, but only known ones are put in the tree; the rest appear
    // when they advertise during a discovery.
    for (const LeDevice& device : m_setup.le) {
        m_le.push_back({ device, devicePath(device.address) });
        if (device.known)
            addObject(m_le.back().path, { { deviceInterface, leDeviceProperties(m_le.back()) } });
    }
    for (const PairedDevice& device : m_setup.paired) {
        m_paired.push_back({ device, devicePath(device.address) });
        // Every paired device lists this UUID; the serial port UUID is added only when the setup
        // asks for it.
        QStringList uuids { "00001200-0000-1000-8000-00805f9b34fb" };
        if (device.serialPort)
            uuids.append(serialPort);
        addObject(m_paired.back().path,
            { { deviceInterface,
                { { "Address", QString::fromStdString(device.address) },
                    { "Name", QString::fromStdString(device.name) }, { "Alias", QString::fromStdString(device.name) },
                    { "Paired", true }, { "Connected", false }, { "UUIDs", uuids },
                    { "Adapter", QVariant::fromValue(QDBusObjectPath(adapterPath)) } } } });
    }
    // Created once and kept across restarts; each join registers the same object on the new
    // connection.
    m_object = new FakeBluezObject(*this);
    join();
}

void FakeBluez::join()
{
    // A fresh connection name on each join (fake-bluez-1, fake-bluez-2, and so on) gives each
    // comeback a new connection, and with it a new unique bus name, as a restarted daemon would
    // have.
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, "fake-bluez-" + QString::number(++m_generation));
    // SubPath routes every path under the root to handleMessage, so device, service and
    // characteristic paths need no registration of their own.
    m_bus.registerVirtualObject("/", m_object, QDBusConnection::SubPath);
    // The name is taken only after the object is registered, so a client that sees org.bluez
    // appear can already call it.
    m_bus.registerService("org.bluez");
    m_onBus = true;
}

// Guarded by m_onBus, so quit, restart and stop can each call it without releasing the name twice.
void FakeBluez::leave()
{
    if (!m_onBus)
        return;
    m_onBus = false;
    m_bus.unregisterService("org.bluez");
    m_bus.unregisterObject("/", QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void FakeBluez::stop()
{
    // The comeback timer goes first, so a pending join cannot put the fake back on the bus after
    // leave.
    m_comeback.reset();
    leave();
    delete m_object;
    for (LeState& device : m_le) {
        device.writeSocket.reset();
        device.drain.reset();
        device.disconnecting.reset();
        device.linkUp.reset();
    }
    for (PairedState& device : m_paired) {
        device.serial.reset();
        device.disconnecting.reset();
        device.opening.reset();
    }
}

void FakeBluez::restart() { restart(Restart {}); }

// Drops off the bus as a stopped daemon would, then rejoins either at once or when the m_comeback
// single-shot timer fires after the scaled awaySeconds.
void FakeBluez::restart(Restart how)
{
    m_queue.sync([this, how] {
        leaveAsRestart(how.forgetsDevices);
        // An awaySeconds of zero or less rejoins within the same call.
        if (how.awaySeconds <= 0) {
            join();
            return;
        }
        m_comeback = std::make_unique<QTimer>();
        m_comeback->setSingleShot(true);
        QObject::connect(m_comeback.get(), &QTimer::timeout, [this] { join(); });
        // ceil rounds a scaled delay up to whole milliseconds, so a small delay is never cut to
        // zero: 0.4 ms becomes 1 ms.
        m_comeback->start(std::chrono::ceil<std::chrono::milliseconds>(scaled(how.awaySeconds)));
    });
}

// Like restart without ever coming back; devices are not forgotten, because forgetsDevices is
// false.
void FakeBluez::quit()
{
    m_queue.sync([this] { leaveAsRestart(false); });
}

// Every LE link and serial port is dropped, with pending LE requests failing as in a normal
// disconnect.
void FakeBluez::leaveAsRestart(bool forgetsDevices)
{
    m_comeback.reset();
    leave();
    for (LeState& device : m_le)
        disconnectLe(device);
    for (PairedState& device : m_paired)
        hangUpSerial(device);
    // The registered profile is cleared, so ConnectProfile fails until the client calls
    // RegisterProfile again.
    m_profile.reset();
    forgetOnRestart(forgetsDevices);
}

// What a new bluetoothd does not know: it reads stored devices back without a signal, and has no
// discovery of its own. A Connect the old one held stays unanswered: the bus answers it.
void FakeBluez::forgetOnRestart(bool forgetsDevices)
{
    // Pending connects and link-up timers are dropped. A device stays in the tree only if it is
    // paired, or if it was connected to before (stored) or known at setup and forgetsDevices is
    // false. Devices that stay lose their RSSI, since no discovery is running.
    for (LeState& device : m_le) {
        device.connecting.reset();
        device.linkUp.reset();
        const bool stored = !forgetsDevices && (device.stored || device.setup.known);
        if (!stored && !device.setup.paired)
            m_tree.erase(device.path);
        else if (m_tree.contains(device.path))
            m_tree[device.path][deviceInterface].remove("RSSI");
    }
    // Discovering goes back to whatever the setup says another client is doing.
    if (m_tree.contains(adapterPath))
        m_tree[adapterPath][adapterInterface]["Discovering"] = m_setup.otherClientDiscovering;
}

// Read on the fake's thread; gives false for an address that is not in the tree.
bool FakeBluez::connected(const std::string& address) const
{
    return m_queue.sync([&] {
        const auto object = m_tree.find(devicePath(address));
        return object != m_tree.end() && object->second.value(deviceInterface).value("Connected").toBool();
    });
}

// Qt may hand calls over on its own thread: each is answered on the fake's.
bool FakeBluez::handle(const QDBusMessage& message)
{
    if (m_queue.isCurrent())
        handleOnThread(message);
    else
        m_queue.async([this, message] { handleOnThread(message); });
    // Returning true tells Qt the message is handled; the reply is sent later from the fake's
    // thread.
    return true;
}

void FakeBluez::handleOnThread(const QDBusMessage& message)
{
    // Every call is recorded before routing, including those that end up failing, so tests can
    // count attempts.
    record(message);
    const QString interface = message.interface();
    if (interface == objectManagerInterface && message.member() == "GetManagedObjects") {
        BluezObjectMap map;
        for (const auto& [path, interfaces] : m_tree)
            map.insert(QDBusObjectPath(path), interfaces);
        reply(message, { QVariant::fromValue(map) });
    } else if (interface == propertiesInterface) {
        properties(message);
    } else if (interface == adapterInterface) {
        adapterCall(message);
    } else if (interface == deviceInterface) {
        deviceCall(message);
    } else if (interface == characteristicInterface) {
        characteristicCall(message);
    } else if (interface == "org.bluez.ProfileManager1" && message.member() == "RegisterProfile") {
        // The caller's bus name and the profile object path are kept for the NewConnection call in
        // handOverSerial.
        m_profile = { message.service(), message.arguments().value(0).value<QDBusObjectPath>().path() };
        reply(message);
    } else {
        fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    }
}

void FakeBluez::record(const QDBusMessage& message)
{
    // Recorded as member and path, e.g. "Connect /org/bluez/hci0/dev_AA_BB_CC_DD_EE_01"; a Set
    // also adds name=value, e.g. "Set /org/bluez/hci0 Powered=true".
    QString call = message.member() + ' ' + message.path();
    if (message.member() == "Set")
        call += ' ' + message.arguments().value(1).toString() + '='
            + message.arguments().value(2).value<QDBusVariant>().variant().toString();
    m_calls.push_back(call.toStdString());
}

void FakeBluez::reply(const QDBusMessage& message, const QVariantList& arguments)
{
    m_bus.send(message.createReply(arguments));
}

void FakeBluez::fail(const QDBusMessage& message, const QString& name, const QString& text)
{
    m_bus.send(message.createErrorReply(name, text));
}

// Merges the interfaces into any that already exist at the path instead of replacing them, and
// always announces them with InterfacesAdded from the root.
void FakeBluez::addObject(const QString& path, const QMap<QString, QVariantMap>& interfaces)
{
    for (auto interface = interfaces.begin(); interface != interfaces.end(); ++interface)
        m_tree[path][interface.key()] = interface.value();
    QDBusMessage signal = QDBusMessage::createSignal("/", objectManagerInterface, "InterfacesAdded");
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
    m_bus.send(signal);
}

// A path not in the tree is ignored and sends no signal; otherwise InterfacesRemoved lists every
// interface the path had.
void FakeBluez::removeObject(const QString& path)
{
    const auto object = m_tree.find(path);
    if (object == m_tree.end())
        return;
    const QStringList interfaces = object->second.keys();
    m_tree.erase(object);
    QDBusMessage signal = QDBusMessage::createSignal("/", objectManagerInterface, "InterfacesRemoved");
    signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
    m_bus.send(signal);
}

// Paths not in the tree are ignored. The interface and property are created if they are absent,
// and a signal is sent even when the value is unchanged, carrying only this one property.
void FakeBluez::setProperty(const QString& path, const QString& interface, const QString& name, const QVariant& value)
{
    if (!m_tree.contains(path))
        return;
    m_tree[path][interface][name] = value;
    QDBusMessage signal = QDBusMessage::createSignal(path, propertiesInterface, "PropertiesChanged");
    signal << interface << QVariantMap { { name, value } } << QStringList();
    m_bus.send(signal);
}

// Signals the invalidation only when the property was actually present, so a repeated call stays
// silent.
void FakeBluez::invalidate(const QString& path, const QString& interface, const QString& name)
{
    if (!m_tree.contains(path) || !m_tree[path][interface].remove(name))
        return;
    QDBusMessage signal = QDBusMessage::createSignal(path, propertiesInterface, "PropertiesChanged");
    signal << interface << QVariantMap() << QStringList { name };
    m_bus.send(signal);
}

// A Set goes through setProperty, so a client's own change is announced like any other. GetAll
// answers for any interface the path has, while Get and Set of an absent property fail with
// InvalidArgs.
void FakeBluez::properties(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    const auto object = m_tree.find(message.path());
    const QString interface = arguments.value(0).toString();
    if (object == m_tree.end() || !object->second.contains(interface)) {
        fail(message, "org.freedesktop.DBus.Error.UnknownObject", "No such object");
        return;
    }
    const QVariantMap& values = object->second[interface];
    const QString name = arguments.value(1).toString();
    if (message.member() == "GetAll")
        reply(message, { values });
    else if (message.member() == "Get" && values.contains(name))
        reply(message, { QVariant::fromValue(wrapped(values.value(name))) });
    else if (message.member() == "Set" && values.contains(name)) {
        setProperty(message.path(), interface, name, arguments.value(2).value<QDBusVariant>().variant());
        reply(message);
    } else
        fail(message, "org.freedesktop.DBus.Error.InvalidArgs", "No such property");
}

void FakeBluez::adapterCall(const QDBusMessage& message)
{
    const QString method = message.member();
    if (method == "SetDiscoveryFilter") {
        // Kept as given; only its RSSI and Pathloss keys change what advertise reports.
        m_filter = qdbus_cast<QVariantMap>(message.arguments().value(0));
        reply(message);
    } else if (method == "StartDiscovery") {
        // The reply goes out before any signal, so the caller has its answer before Discovering or
        // the devices change.
        reply(message);
        // Discovering changes only when it was false, so joining another client's discovery sends
        // no signal.
        if (!m_tree[adapterPath][adapterInterface].value("Discovering").toBool())
            setProperty(adapterPath, adapterInterface, "Discovering", true);
        startDiscovery();
    } else if (method == "StopDiscovery") {
        reply(message);
        // The other program's discovery goes on, and the devices keep their signal.
        if (m_setup.otherClientDiscovering)
            return;
        setProperty(adapterPath, adapterInterface, "Discovering", false);
        // BlueZ forgets the signal of every device when a discovery ends.
        for (LeState& device : m_le)
            invalidate(device.path, deviceInterface, "RSSI");
    } else {
        fail(message, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    }
}

void FakeBluez::startDiscovery()
{
    for (LeState& device : m_le)
        if (device.setup.advertising)
            advertise(device);
}

// An unseen device appears through InterfacesAdded, with RSSI if discovery is on. A device already
// seen reports its RSSI when a filter asks for signal, when it had none, or when it moved by
// rssiThreshold or more: known -60 against a setup of -55 differs by 5 and stays silent, while -50
// differs by 10 and is sent.
void FakeBluez::advertise(LeState& device)
{
    if (!m_tree.contains(device.path)) {
        addObject(device.path, { { deviceInterface, leDeviceProperties(device) } });
        return;
    }
    const QVariant known = m_tree[device.path][deviceInterface].value("RSSI");
    const bool filtered = m_filter.contains("RSSI") || m_filter.contains("Pathloss");
    if (filtered || !known.isValid() || std::abs(known.toInt() - device.setup.rssi) >= rssiThreshold)
        setProperty(device.path, deviceInterface, "RSSI", QVariant::fromValue(qint16(device.setup.rssi)));
}

// RSSI is included only while the adapter is discovering, matching StopDiscovery clearing it.
QVariantMap FakeBluez::leDeviceProperties(const LeState& device) const
{
    QVariantMap properties { { "Address", QString::fromStdString(device.setup.address) },
        { "Name", QString::fromStdString(device.setup.name) }, { "Alias", QString::fromStdString(device.setup.name) },
        { "Paired", device.setup.paired }, { "Connected", false }, { "ServicesResolved", false },
        { "PreferredBearer", "last-used" }, { "UUIDs", QStringList { dataService } },
        { "Adapter", QVariant::fromValue(QDBusObjectPath(adapterPath)) } };
    if (m_tree.contains(adapterPath) && m_tree.at(adapterPath).value(adapterInterface).value("Discovering").toBool())
        properties["RSSI"] = QVariant::fromValue(qint16(device.setup.rssi));
    return properties;
}

// LE paths take Connect and Disconnect; paired paths take ConnectProfile, DisconnectProfile and
// Disconnect; any other path fails as unknown.
void FakeBluez::deviceCall(const QDBusMessage& message)
{
    const QString method = message.member();
    if (LeState* device = leAt(message.path())) {
        if (method == "Connect")
            connectLe(message, *device);
        else if (method == "Disconnect") {
            // As BlueZ does, a Connect still waiting for its link is answered first.
            if (device->connecting) {
                fail(*device->connecting, "org.bluez.Error.Failed", "Cancelled");
                device->connecting.reset();
                device->linkUp.reset();
            }
            reply(message);
            // The link drops only after the scaled disconnectSeconds, and only if it is up, so a
            // Disconnect that comes while the link is still down only cancels.
            if (m_tree[device->path][deviceInterface].value("Connected").toBool())
                startDisconnectTimer(device->disconnecting, [this, path = device->path] {
                    if (LeState* closing = leAt(path))
                        disconnectLe(*closing);
                });
        } else
            fail(message, "org.bluez.Error.NotSupported", "Not supported");
        return;
    }
    PairedState* device = pairedAt(message.path());
    if (!device) {
        fail(message, "org.freedesktop.DBus.Error.UnknownObject", "No such device");
    } else if (method == "ConnectProfile") {
        connectProfile(message, *device);
    } else if (method == "DisconnectProfile") {
        // The serial port closes; the link itself stays up.
        if (device->serial)
            device->serial->close();
        reply(message);
    } else if (method == "Disconnect") {
        reply(message);
        if (m_tree[device->path][deviceInterface].value("Connected").toBool())
            startDisconnectTimer(device->disconnecting, [this, path = device->path] {
                if (PairedState* closing = pairedAt(path))
                    hangUpSerial(*closing);
            });
    } else {
        fail(message, "org.bluez.Error.NotSupported", "Not supported");
    }
}

// In this order: a configured error fails, a connected link answers at once, a second Connect
// while one is pending fails with InProgress, and otherwise the link comes up now or after the
// scaled connectSeconds.
void FakeBluez::connectLe(const QDBusMessage& message, LeState& device)
{
    if (device.setup.connectError) {
        const auto& [name, text] = *device.setup.connectError;
        fail(message, QString::fromStdString(name), QString::fromStdString(text));
        return;
    }
    // A device still connected, also one whose disconnection was asked for, answers at once.
    if (m_tree[device.path][deviceInterface].value("Connected").toBool()) {
        reply(message);
        return;
    }
    if (device.connecting) {
        fail(message, "org.bluez.Error.InProgress", "In Progress");
        return;
    }
    // Marks the device as one a restarted daemon still knows, see forgetOnRestart.
    device.stored = true;
    device.connecting = message;
    // A connectSeconds of zero or less brings the link up within this call.
    if (device.setup.connectSeconds <= 0) {
        linkUp(device);
        return;
    }
    device.linkUp = std::make_unique<QTimer>();
    device.linkUp->setSingleShot(true);
    // The timer is the connection's context, so resetting linkUp on Disconnect or restart also
    // drops the pending link-up.
    QObject::connect(device.linkUp.get(), &QTimer::timeout, device.linkUp.get(), [this, path = device.path] {
        if (LeState* connecting = leAt(path))
            linkUp(*connecting);
    });
    device.linkUp->start(std::chrono::ceil<std::chrono::milliseconds>(scaled(device.setup.connectSeconds)));
}

// Connect answers once the link is up; the services are resolved after that.
void FakeBluez::linkUp(LeState& device)
{
    // Copied before the reset, because connecting holds the only copy of the message.
    const QDBusMessage message = *device.connecting;
    device.connecting.reset();
    setProperty(device.path, deviceInterface, "Connected", true);
    reply(message);
    // Service resolution runs the scaled discoverySeconds later. A device set to drop during
    // discovery disconnects at that point instead.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(scaled(discoverySeconds)), m_queue.context(),
        [this, path = device.path] {
            LeState* resolving = leAt(path);
            if (resolving && resolving->setup.dropsDuringDiscovery)
                disconnectLe(*resolving);
            else
                resolveServices(path);
        });
}

void FakeBluez::resolveServices(const QString& path)
{
    // Skipped if the link went down meanwhile, or if the services are already resolved, so a late
    // timer cannot add the GATT objects twice.
    LeState* device = leAt(path);
    if (!device || !m_tree[path][deviceInterface].value("Connected").toBool()
        || m_tree[path][deviceInterface].value("ServicesResolved").toBool())
        return;
    // The GATT objects exist before ServicesResolved turns true, so a client that reacts to that
    // property finds them.
    addGatt(*device);
    setProperty(path, deviceInterface, "ServicesResolved", true);
}

// A running timer is kept, so repeated Disconnect calls do not push the drop later; a stopped or
// fired timer is replaced.
void FakeBluez::startDisconnectTimer(std::unique_ptr<QTimer>& timer, std::function<void()> drop)
{
    if (timer && timer->isActive())
        return;
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(drop));
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(scaled(m_setup.disconnectSeconds)));
}

// The drain timer is made once per device and repeats every drainMs. When it was idle, the credit
// restarts at zero and the clock at now, so idle time never banks bytes in advance.
void FakeBluez::enqueue(LeState& device, Queued item)
{
    device.queue.push_back(std::move(item));
    if (!device.drain) {
        device.drain = std::make_unique<QTimer>();
        QObject::connect(device.drain.get(), &QTimer::timeout, device.drain.get(), [this, path = device.path] {
            if (LeState* sending = leAt(path))
                drain(*sending);
        });
    }
    if (!device.drain->isActive()) {
        device.credit = 0;
        device.lastDrain = std::chrono::steady_clock::now();
        device.drain->start(drainMs);
    }
}

// What the link carried since the last look leaves the queue in order; a request is answered once
// everything before it has left.
void FakeBluez::drain(LeState& device)
{
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - device.lastDrain).count();
    // Credit grows with real time, divided by the time scale: 4 ms at 1000 bytes per second and a
    // scale of 1 adds 4 bytes.
    device.credit += seconds * device.setup.linkBytesPerSecond / timeScale();
    device.lastDrain = now;
    // An item leaves only once its whole size is covered. An empty item, as a ReadValue is, needs
    // no credit and so waits only for what is ahead of it. Nothing leaves while the printer has
    // stopped reading.
    while (
        !device.queue.empty() && device.credit >= double(device.queue.front().bytes.size()) && !device.stoppedReading) {
        Queued item = std::move(device.queue.front());
        device.queue.pop_front();
        device.credit -= double(item.bytes.size());
        if (!item.bytes.isEmpty())
            printerReceived(
                device, { reinterpret_cast<const std::uint8_t*>(item.bytes.data()), std::size_t(item.bytes.size()) });
        if (item.request)
            reply(*item.request, item.answer);
    }
    // Stopping when empty lets the next enqueue reset the credit.
    if (device.queue.empty())
        device.drain->stop();
}

// Pending requests in the queue fail with Not connected and the write socket closes. The tree
// changes only if the device is still marked connected, so a second call changes nothing there.
void FakeBluez::disconnectLe(LeState& device)
{
    if (device.disconnecting)
        device.disconnecting->stop();
    if (device.writeSocket)
        device.writeSocket->close();
    if (device.drain)
        device.drain->stop();
    for (const Queued& item : device.queue)
        if (item.request)
            fail(*item.request, "org.bluez.Error.Failed", "Not connected");
    device.queue.clear();
    // A printer drops the job it was reading with the link, and reads again.
    if (device.stoppedReading) {
        device.setup.printer->dropUnfinishedJob();
        device.setup.stopReadingAfterBytes.reset();
        device.stoppedReading = false;
    }
    if (!m_tree.contains(device.path) || !m_tree[device.path][deviceInterface].value("Connected").toBool())
        return;
    // The GATT objects go before ServicesResolved and Connected turn false, the reverse of the
    // order used on connect.
    removeGatt(device);
    setProperty(device.path, deviceInterface, "ServicesResolved", false);
    setProperty(device.path, deviceInterface, "Connected", false);
}

// A device information service that never prints, then the printer's serial data service.
void FakeBluez::addGatt(const LeState& device)
{
    const QString information = device.path + "/service0001";
    addObject(information,
        { { serviceInterface,
            { { "UUID", "0000180a-0000-1000-8000-00805f9b34fb" },
                { "Device", QVariant::fromValue(QDBusObjectPath(device.path)) }, { "Primary", true } } } });
    // Each characteristic gets an MTU property only when the setup asks for one, so clients can be
    // run both with it and without it.
    const auto characteristic = [&](const QString& uuid, const QString& service, const QStringList& flags) {
        QVariantMap properties { { "UUID", uuid }, { "Service", QVariant::fromValue(QDBusObjectPath(service)) },
            { "Flags", flags } };
        if (device.setup.mtuProperty)
            properties["MTU"] = QVariant::fromValue(quint16(device.setup.mtu));
        return QMap<QString, QVariantMap> { { characteristicInterface, properties } };
    };
    addObject(information + "/char0002",
        characteristic("00002a29-0000-1000-8000-00805f9b34fb", information, QStringList { "read" }));
    const QString data = device.path + "/service0010";
    // With writeWithoutResponse the write characteristic allows both kinds of write; otherwise it
    // allows only writes with a response.
    const QStringList writeFlags = device.setup.writeWithoutResponse ? QStringList { "write-without-response", "write" }
                                                                     : QStringList { "write" };
    addObject(data,
        { { serviceInterface,
            { { "UUID", dataService }, { "Device", QVariant::fromValue(QDBusObjectPath(device.path)) },
                { "Primary", true } } } });
    addObject(data + "/char0011", characteristic(dataWrite, data, writeFlags));
    addObject(data + "/char0013", characteristic(dataNotify, data, QStringList { "notify" }));
}

// Paths are collected first because removeObject erases from m_tree, which would otherwise be
// changed while it is walked; they are then removed in the reverse of the walk order.
void FakeBluez::removeGatt(const LeState& device)
{
    std::vector<QString> below;
    for (const auto& [path, interfaces] : m_tree)
        if (path.startsWith(device.path + '/'))
            below.push_back(path);
    for (auto path = below.rbegin(); path != below.rend(); ++path)
        removeObject(*path);
}

// The owning LE device is the one whose path is a prefix of the characteristic's path; a
// characteristic no longer in the tree, for example after a disconnect, fails as unknown.
void FakeBluez::characteristicCall(const QDBusMessage& message)
{
    LeState* device = nullptr;
    for (LeState& candidate : m_le)
        if (message.path().startsWith(candidate.path + '/'))
            device = &candidate;
    if (!device || !m_tree.contains(message.path())) {
        fail(message, "org.freedesktop.DBus.Error.UnknownObject", "No such characteristic");
        return;
    }
    const QString method = message.member();
    if (method == "AcquireWrite") {
        acquireWrite(message, *device);
    } else if (method == "WriteValue") {
        writeValue(message, *device);
    } else if (method == "ReadValue") {
        // Only characteristics flagged read allow ReadValue, which in addGatt is just the one in
        // the information service.
        if (!m_tree[message.path()][characteristicInterface].value("Flags").toStringList().contains("read")) {
            fail(message, "org.bluez.Error.NotPermitted", "Read not permitted");
            return;
        }
        // The read joins the link queue as an empty item, so its fixed answer arrives only after
        // every byte queued before it has left.
        message.setDelayedReply(true);
        enqueue(*device, { QByteArray(), message, { QByteArray("MUNBYN") } });
    } else if (method == "StartNotify" || method == "StopNotify") {
        reply(message);
    } else {
        fail(message, "org.bluez.Error.NotSupported", "Not supported");
    }
}

// A write command leaves with the queue and is answered at once; a write request is answered once it
// has left.
void FakeBluez::writeValue(const QDBusMessage& message, LeState& device)
{
    // The type option is logged for every WriteValue, including refused ones, for writeValueTypes.
    const QString type = qdbus_cast<QVariantMap>(message.arguments().value(1)).value("type").toString();
    m_writeTypes.push_back(type.toStdString());
    const QByteArray value = message.arguments().value(0).toByteArray();
    if (!takes(device, std::size_t(value.size()))) {
        fail(message, "org.bluez.Error.Failed", "Operation failed");
        return;
    }
    // A command is answered before its bytes leave; a request is answered from drain once it has
    // left.
    if (type == "command") {
        enqueue(device, { value, std::nullopt, {} });
        reply(message);
        return;
    }
    message.setDelayedReply(true);
    enqueue(device, { value, message, {} });
}

// Counts every byte offered, refused ones too, so after one failure every later write fails as
// well. With failWritesAfterBytes at 100, writes of 60 and then 40 pass and the next byte fails.
bool FakeBluez::takes(LeState& device, std::size_t bytes)
{
    device.taken += bytes;
    return !device.setup.failWritesAfterBytes || device.taken <= *device.setup.failWritesAfterBytes;
}

// Hands the client one end of a seqpacket socket pair together with the MTU. Bytes it writes reach
// the callback, which counts them, closes the link's socket once the write limit is passed, and
// otherwise queues them like write commands.
void FakeBluez::acquireWrite(const QDBusMessage& message, LeState& device)
{
    if (!device.setup.offersAcquireWrite) {
        fail(message, "org.bluez.Error.NotSupported", "Not supported");
        return;
    }
    auto [socket, theirs] = FakeSocket::pair(SOCK_SEQPACKET,
        [this, &device](std::span<const std::uint8_t> bytes) {
            m_socketBytes += bytes.size();
            m_largestSocketWrite = std::max(m_largestSocketWrite, bytes.size());
            if (!takes(device, bytes.size())) {
                device.writeSocket->close();
                return;
            }
            // bluetoothd reads the socket at once and queues without limit.
            enqueue(device,
                { QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), std::nullopt, {} });
        },
        {});
    device.writeSocket = std::move(socket);
    // QDBusUnixFileDescriptor keeps its own duplicate of the descriptor, so the fake's copy of the
    // client's end can be closed right after the reply.
    reply(message,
        { QVariant::fromValue(QDBusUnixFileDescriptor(theirs)), QVariant::fromValue(quint16(device.setup.mtu)) });
    ::close(theirs);
}

// After each chunk reaches the printer, stopReadingAfterBytes halts drain until the link drops,
// and dropAfterBytes fires once and is then cleared.
void FakeBluez::printerReceived(LeState& device, std::span<const std::uint8_t> bytes)
{
    device.setup.printer->receive({ bytes.begin(), bytes.end() });
    const auto stop = device.setup.stopReadingAfterBytes;
    device.stoppedReading = stop && device.setup.printer->bytesReceived() >= *stop;
    const auto drop = device.setup.dropAfterBytes;
    if (drop && device.setup.printer->bytesReceived() >= *drop) {
        device.setup.dropAfterBytes.reset();
        // Out of range: the link goes down from the printer's side, after this read has returned.
        QTimer::singleShot(0, m_queue.context(), [this, path = device.path] {
            if (LeState* lost = leAt(path))
                disconnectLe(*lost);
        });
    }
}

void FakeBluez::connectProfile(const QDBusMessage& message, PairedState& device)
{
    if (device.setup.connectError) {
        const auto& [name, text] = *device.setup.connectError;
        fail(message, QString::fromStdString(name), QString::fromStdString(text));
        return;
    }
    // A device without a serial port refuses, whatever UUID was asked for.
    if (message.arguments().value(0).toString().toLower() != serialPort || !device.setup.serialPort) {
        fail(message, "org.bluez.Error.NotAvailable", "Operation currently not available");
        return;
    }
    // The profile is checked again at hand-over, because a restart may clear it during the connect
    // delay.
    if (!m_profile) {
        fail(message, "org.bluez.Error.Failed", "No profile registered");
        return;
    }
    if (device.setup.connectSeconds <= 0) {
        handOverSerial(message, device);
        return;
    }
    device.opening = std::make_unique<QTimer>();
    device.opening->setSingleShot(true);
    QObject::connect(device.opening.get(), &QTimer::timeout, [this, message, path = device.path] {
        if (PairedState* paired = pairedAt(path))
            handOverSerial(message, *paired);
    });
    device.opening->start(std::chrono::ceil<std::chrono::milliseconds>(scaled(device.setup.connectSeconds)));
}

// Bytes from the client's end of a stream socket pair reach phomemoReceived. The other end goes to
// the registered profile through NewConnection, and ConnectProfile is answered, and Connected set,
// only once the profile replies; if the profile returns an error, the call fails with that error's
// message.
void FakeBluez::handOverSerial(const QDBusMessage& message, PairedState& device)
{
    if (!m_profile) {
        fail(message, "org.bluez.Error.Failed", "No profile registered");
        return;
    }
    auto [socket, theirs] = FakeSocket::pair(SOCK_STREAM,
        [this, path = device.path](std::span<const std::uint8_t> bytes) {
            if (PairedState* paired = pairedAt(path))
                phomemoReceived(*paired, bytes);
        },
        // The serial port closing leaves the link up, until Disconnect or the printer ends it.
        {});
    device.serial = std::move(socket);
    // BlueZ answers ConnectProfile once the profile has taken the socket.
    QDBusMessage handOver
        = QDBusMessage::createMethodCall(m_profile->first, m_profile->second, "org.bluez.Profile1", "NewConnection");
    handOver << QVariant::fromValue(QDBusObjectPath(device.path))
             << QVariant::fromValue(QDBusUnixFileDescriptor(theirs)) << QVariantMap();
    ::close(theirs);
    message.setDelayedReply(true);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(handOver), m_queue.context());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, m_queue.context(), [this, watcher, message, path = device.path] {
            // The watcher deletes itself once its one result has been handled.
            watcher->deleteLater();
            if (watcher->isError()) {
                fail(message, "org.bluez.Error.Failed", watcher->error().message());
                return;
            }
            setProperty(path, deviceInterface, "Connected", true);
            reply(message);
        });
}

// Connected is set false even when it already was, which still sends PropertiesChanged.
void FakeBluez::hangUpSerial(PairedState& device)
{
    if (device.disconnecting)
        device.disconnecting->stop();
    if (device.serial)
        device.serial->close();
    setProperty(device.path, deviceInterface, "Connected", false);
}

// The printer's answer has three parts: bytes sent back at once, bytes sent the scaled
// laterSeconds later if the serial port is still open, and a hang-up done on the next loop turn,
// after this receive callback has returned.
void FakeBluez::phomemoReceived(PairedState& device, std::span<const std::uint8_t> bytes)
{
    SimulatedPhomemo::Answer answer = device.setup.printer->receive(bytes);
    if (!answer.now.empty())
        device.serial->send(answer.now);
    if (!answer.later.empty()) {
        const auto delay = std::chrono::ceil<std::chrono::milliseconds>(scaled(laterSeconds));
        QTimer::singleShot(delay, m_queue.context(), [this, path = device.path, later = answer.later] {
            if (PairedState* paired = pairedAt(path); paired && paired->serial)
                paired->serial->send(later);
        });
    }
    if (answer.hangUp)
        QTimer::singleShot(0, m_queue.context(), [this, path = device.path] {
            if (PairedState* paired = pairedAt(path))
                hangUpSerial(*paired);
        });
}

// A linear search by object path; gives nullptr for paired devices and unknown paths.
FakeBluez::LeState* FakeBluez::leAt(const QString& path)
{
    for (LeState& device : m_le)
        if (device.path == path)
            return &device;
    return nullptr;
}

FakeBluez::PairedState* FakeBluez::pairedAt(const QString& path)
{
    for (PairedState& device : m_paired)
        if (device.path == path)
            return &device;
    return nullptr;
}

// Copies the call log on the fake's thread.
std::vector<std::string> FakeBluez::calls() const
{
    return m_queue.sync([this] { return m_calls; });
}

// Matches a whole entry or its start up to a space, so "Connect" counts "Connect
// /org/bluez/hci0/dev_AA_BB_CC_DD_EE_01" but not "ConnectProfile
// /org/bluez/hci0/dev_AA_BB_CC_DD_EE_01".
std::size_t FakeBluez::count(const std::string& call) const
{
    const std::vector<std::string> all = calls();
    return std::count_if(
        all.begin(), all.end(), [&](const std::string& made) { return made == call || made.starts_with(call + ' '); });
}

QVariantMap FakeBluez::discoveryFilter() const
{
    return m_queue.sync([this] { return m_filter; });
}

bool FakeBluez::discovering() const
{
    return m_queue.sync([this] {
        return m_tree.contains(adapterPath)
            && m_tree.at(adapterPath).value(adapterInterface).value("Discovering").toBool();
    });
}

std::size_t FakeBluez::socketBytes() const
{
    return m_queue.sync([this] { return m_socketBytes; });
}

std::size_t FakeBluez::largestSocketWrite() const
{
    return m_queue.sync([this] { return m_largestSocketWrite; });
}

std::vector<std::string> FakeBluez::writeValueTypes() const
{
    return m_queue.sync([this] { return m_writeTypes; });
}

// Clients receive the new Value as PropertiesChanged. Before the services are resolved nothing
// happens, since setProperty ignores paths that are not in the tree.
void FakeBluez::notify(const std::string& address, const QByteArray& bytes)
{
    m_queue.sync(
        [&] { setProperty(devicePath(address) + "/service0010/char0013", characteristicInterface, "Value", bytes); });
}

void FakeBluez::setAdapter(bool present, bool powered, const std::string& powerState)
{
    // Removing sends InterfacesRemoved. Re-adding starts the adapter as not discovering, and
    // Powered and PowerState are then sent as two separate changes on every call.
    m_queue.sync([&] {
        if (!present) {
            removeObject(adapterPath);
            return;
        }
        if (!m_tree.contains(adapterPath))
            addObject(adapterPath,
                { { adapterInterface, { { "Address", "00:11:22:33:44:55" }, { "Discovering", false } } } });
        setProperty(adapterPath, adapterInterface, "Powered", powered);
        setProperty(adapterPath, adapterInterface, "PowerState", QString::fromStdString(powerState));
    });
}

} // namespace dotwren::test
