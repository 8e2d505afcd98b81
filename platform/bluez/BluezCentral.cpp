#include "platform/bluez/BluezCentral.h"

#include "core/base/Log.h"
#include "core/settings/PrinterProfile.h"
#include "links/base/TimeScale.h"
#include "links/ble/BleCentralDelegate.h"
#include "platform/DBusSignal.h"
#include "platform/bluez/BluezBus.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezDisconnections.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"
#include "platform/bluez/BluezPeripheral.h"

#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <chrono>

namespace dotwren {

namespace {

// BlueZ keeps a link up for 2 seconds after Disconnect; a new connection waits that long at most.
constexpr double closingSeconds = 3;
// How often the system bus connection is looked at.
constexpr double busCheckSeconds = 1;
// How long a bluetoothd that left, or a system bus that went away, has to come back before the
// central asks again whether there is any: a restart takes less.
constexpr double comebackSeconds = 5;

} // namespace

BluezCentral::BluezCentral(BleCentralDelegate& delegate)
    : m_delegate(delegate)
    , m_context(std::make_unique<QObject>())
{
    registerBluezTypes();
    // The bus may go away, and our subscriptions with it: it is looked at now and then.
    auto* busCheck = new QTimer(context());
    QObject::connect(busCheck, &QTimer::timeout, context(), [this] { checkBus(); });
    busCheck->start(std::chrono::ceil<std::chrono::milliseconds>(scaled(busCheckSeconds)));
    subscribe(bluezBus());
}

void BluezCentral::subscribe(const QDBusConnection& bus)
{
    m_busName = bus.name();
    delete m_subscriptions;
    m_subscriptions = new QObject(context());
    const auto subscribe = [&](const QString& path, const char* interface, const char* name,
                               void (BluezCentral::*handler)(const QDBusMessage&)) {
        auto* signal = new DBusSignal(
            [this, handler](const QDBusMessage& message) { (this->*handler)(message); }, m_subscriptions);
        signal->connect(bus, bluez::service, path, interface, name);
    };
    subscribe(bluez::rootPath, bluez::objectManager, "InterfacesAdded", &BluezCentral::interfacesAdded);
    subscribe(bluez::rootPath, bluez::objectManager, "InterfacesRemoved", &BluezCentral::interfacesRemoved);
    subscribe(QString(), bluez::properties, "PropertiesChanged", &BluezCentral::propertiesChanged);
    // BlueZ may start after us, or restart: its tree is read again whenever it comes up.
    auto* watcher
        = new QDBusServiceWatcher(bluez::service, bus, QDBusServiceWatcher::WatchForOwnerChange, m_subscriptions);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, m_subscriptions,
        [this](const QString&, const QString&, const QString& owner) {
            if (owner.isEmpty())
                lost();
            else
                load();
        });
    load();
}

// A new connection means the old one was lost, and BlueZ with it as far as we can tell: whatever
// it had is gone, and the new connection subscribes afresh once it is up.
void BluezCentral::checkBus()
{
    const QDBusConnection bus = bluezBus();
    if (bus.name() == m_busName)
        return;
    m_denied = false;
    lost();
    if (bus.isConnected())
        subscribe(bus);
}

BluezCentral::~BluezCentral()
{
    // First of all, so that nothing that waits on the queue reaches the delegate any more.
    m_context.reset();
    for (const auto& [path, peripheral] : m_peripherals)
        peripheral->releaseWriteLink();
}

void BluezCentral::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(context(), std::move(work), Qt::QueuedConnection);
}

void BluezCentral::call(const QDBusMessage& message, BluezReply done)
{
    callBluez(message, std::move(done), context());
}

void BluezCentral::load()
{
    call(bluezMessage(bluez::rootPath, bluez::objectManager, "GetManagedObjects"),
        [this](const QDBusMessage& reply) { loaded(reply); });
}

void BluezCentral::loaded(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Without an answer the state stays unknown; the bus's refusal, and the bus saying that nobody
        // answers for BlueZ, are verdicts.
        m_denied = isAccessDenied(QDBusError(reply));
        m_absent = isBluezAbsent(QDBusError(reply));
        if (m_denied || m_absent)
            say("Bluetooth: " + describe(QDBusError(reply)));
    } else {
        m_objects = BluezObjects::fromReply(reply);
        m_loaded = true;
        m_denied = false;
        m_absent = false;
        // A scan asked for while BlueZ was away goes to the daemon that is now here.
        if (m_scanning)
            startDiscovery();
    }
    updateState();
}

// The daemon is gone, and with it every link and every object it had. A connection under way ends
// at once: its Connect will never be answered by the daemon it went to.
void BluezCentral::lost()
{
    m_objects = BluezObjects();
    m_loaded = false;
    const auto peripherals = std::move(m_peripherals);
    m_peripherals.clear();
    failAttempts(peripherals);
    for (const auto& [path, peripheral] : peripherals) {
        linkEnded(path);
        reportLinkDown(*peripheral);
    }
    updateState();
    // Only an answer settles the state: without a look now and then a central whose BlueZ never came
    // back would stay unknown, and every job would wait for it in vain.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(scaled(comebackSeconds)), context(), [this] {
        if (!m_loaded)
            load();
    });
}

void BluezCentral::failAttempts(const std::map<QString, std::shared_ptr<BluezPeripheral>>& peripherals)
{
    for (const auto& [path, peripheral] : peripherals) {
        if (!attemptUnderWay(path, *peripheral))
            continue;
        peripheral->abandonAttempt();
        m_delegate.centralManagerDidFailToConnect(
            peripheral, BleError { BleError::centralDomain, 0, "bluetoothd left the bus during the connection" });
    }
    m_waiting.clear();
    m_connecting.clear();
    m_resolving.clear();
}

bool BluezCentral::attemptUnderWay(const QString& path, const BluezPeripheral& peripheral) const
{
    for (const std::map<QString, int>* attempts : { &m_waiting, &m_connecting, &m_resolving })
        if (const auto attempt = attempts->find(path);
            attempt != attempts->end() && peripheral.isAttempt(attempt->second))
            return true;
    return false;
}

BleCentralState BluezCentral::currentState() const
{
    if (m_denied)
        return BleCentralState::unauthorized;
    // No BlueZ at all is, to the transport, a machine without an adapter.
    if (m_absent)
        return BleCentralState::unsupported;
    if (!m_loaded)
        return BleCentralState::unknown;
    const std::optional<QString> adapter = m_objects.firstAdapter();
    if (!adapter)
        return BleCentralState::unsupported;
    const QString powerState = m_objects.property(*adapter, bluez::adapter, "PowerState").toString();
    if (powerState == "off-enabling" || powerState == "on-disabling")
        return BleCentralState::resetting;
    if (m_objects.property(*adapter, bluez::adapter, "Powered").toBool())
        return BleCentralState::poweredOn;
    return BleCentralState::poweredOff;
}

void BluezCentral::updateState()
{
    const BleCentralState state = currentState();
    if (state == m_state)
        return;
    m_state = state;
    m_delegate.centralManagerDidUpdateState(state);
}

void BluezCentral::adapterCall(const char* method, const QVariantList& arguments)
{
    if (const std::optional<QString> adapter = m_objects.firstAdapter())
        call(bluezMessage(*adapter, bluez::adapter, method, arguments), logFailure(method));
}

// The RSSI entry lifts the 8 dBm threshold BlueZ applies to signal updates otherwise. Devices that
// carry a signal already are in reach: another program's discovery saw them, and BlueZ will not
// report them again while their signal holds.
void BluezCentral::scanForPeripherals()
{
    m_scanning = true;
    startDiscovery();
}

void BluezCentral::startDiscovery()
{
    const QVariantMap filter { { "Transport", "le" }, { "DuplicateData", true },
        { "RSSI", QVariant::fromValue(qint16(-127)) } };
    adapterCall("SetDiscoveryFilter", { filter });
    adapterCall("StartDiscovery", {});
    post([this] {
        if (!m_scanning)
            return;
        for (const QString& path : m_objects.withInterface(bluez::device))
            reportDiscovery(path);
    });
}

void BluezCentral::stopScan()
{
    if (!m_scanning)
        return;
    m_scanning = false;
    adapterCall("StopDiscovery", {});
}

std::vector<std::shared_ptr<BlePeripheral>> BluezCentral::retrievePeripherals(const Uuid& identifier)
{
    std::vector<std::shared_ptr<BlePeripheral>> found;
    for (const QString& path : m_objects.withInterface(bluez::device)) {
        const QString address = m_objects.property(path, bluez::device, "Address").toString();
        if (PrinterProfile::classicID(address.toStdString()) == identifier)
            if (auto known = peripheral(path))
                found.push_back(known);
    }
    return found;
}

std::vector<std::shared_ptr<BlePeripheral>> BluezCentral::retrieveConnectedPeripherals(const BleUuid& service)
{
    std::vector<std::shared_ptr<BlePeripheral>> found;
    for (const QString& path : m_objects.withInterface(bluez::device)) {
        if (!m_objects.property(path, bluez::device, "Connected").toBool())
            continue;
        for (const QString& uuid : m_objects.property(path, bluez::device, "UUIDs").toStringList())
            if (BleUuid::parse(uuid.toStdString()) == service) {
                if (auto connected = peripheral(path))
                    found.push_back(connected);
                break;
            }
    }
    return found;
}

// Connect always goes to BlueZ, which answers at once for a link that is up. A link we asked to close
// is still up for a while, and a connection on it would drop with it: the new one waits for its end.
void BluezCentral::connect(const std::shared_ptr<BlePeripheral>& candidate)
{
    const auto peripheral = own(candidate);
    // A device object from before BlueZ restarted, or forgot the device, stands for nothing: the
    // attempt ends at once instead of waiting for an answer that never comes.
    if (!peripheral) {
        post([this, candidate] {
            m_delegate.centralManagerDidFailToConnect(
                candidate, BleError { BleError::centralDomain, 0, "The device is no longer known to BlueZ" });
        });
        return;
    }
    const int attempt = peripheral->beginAttempt();
    const QString path = peripheral->path();
    if (!BluezDisconnections::shared().pending(path)
        || !m_objects.property(path, bluez::device, "Connected").toBool()) {
        linkEnded(path);
        startConnect(peripheral, attempt);
        return;
    }
    m_waiting[path] = attempt;
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(scaled(closingSeconds)), context(), [this, path] {
        if (m_waiting.contains(path))
            say("Bluetooth: the previous link is still up");
        linkEnded(path);
    });
}

// BlueZ reported the link down, or it is gone, or we waited long enough: a connection waiting for
// that may start.
void BluezCentral::linkEnded(const QString& path)
{
    BluezDisconnections::shared().ended(path);
    const auto waiting = m_waiting.find(path);
    if (waiting == m_waiting.end())
        return;
    const int attempt = waiting->second;
    m_waiting.erase(waiting);
    if (const auto known = m_peripherals.find(path); known != m_peripherals.end() && known->second->isAttempt(attempt))
        startConnect(known->second, attempt);
}

void BluezCentral::startConnect(const std::shared_ptr<BluezPeripheral>& peripheral, int attempt)
{
    const std::weak_ptr<BluezPeripheral> weak = peripheral;
    const QString& path = peripheral->path();
    // A dual-mode device would otherwise be tried over Bluetooth Classic first.
    if (m_objects.property(path, bluez::device, "PreferredBearer").isValid())
        call(bluezMessage(path, bluez::properties, "Set",
                 { bluez::device, "PreferredBearer", QVariant::fromValue(QDBusVariant(QString("le"))) }),
            logFailure("PreferredBearer"));
    m_connecting[path] = attempt;
    call(bluezMessage(path, bluez::device, "Connect"), [this, weak, attempt](const QDBusMessage& reply) {
        const auto connecting = weak.lock();
        if (!connecting || !connecting->isAttempt(attempt))
            return;
        m_connecting.erase(connecting->path());
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const bool paired = m_objects.property(connecting->path(), bluez::device, "Paired").toBool();
            m_delegate.centralManagerDidFailToConnect(connecting, connectError(QDBusError(reply), paired));
            return;
        }
        // BlueZ answers once the link is up; the link is of use once the services are resolved.
        if (m_objects.property(connecting->path(), bluez::device, "ServicesResolved").toBool())
            finishConnect(connecting, std::nullopt);
        else
            m_resolving[connecting->path()] = attempt;
    });
}

void BluezCentral::finishConnect(
    const std::shared_ptr<BluezPeripheral>& peripheral, const std::optional<BleError>& error)
{
    m_resolving.erase(peripheral->path());
    if (error) {
        m_delegate.centralManagerDidFailToConnect(peripheral, error);
        return;
    }
    peripheral->setLinkUp(true);
    m_delegate.centralManagerDidConnect(peripheral);
}

void BluezCentral::cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& candidate)
{
    const auto peripheral = own(candidate);
    if (!peripheral)
        return;
    peripheral->abandonAttempt();
    peripheral->releaseWriteLink();
    // The transport is done with this link: BlueZ reporting it down later is no news to it.
    peripheral->setLinkUp(false);
    m_waiting.erase(peripheral->path());
    // Disconnect also cancels a Connect BlueZ is still working on; a process that ends waits for it
    // as for a link closing, so that it leaves nothing connecting behind.
    const bool connecting = m_connecting.erase(peripheral->path()) > 0;
    m_resolving.erase(peripheral->path());
    if (!m_objects.has(peripheral->path(), bluez::device))
        return;
    if (connecting || m_objects.property(peripheral->path(), bluez::device, "Connected").toBool())
        BluezDisconnections::shared().requested(peripheral->path());
    call(bluezMessage(peripheral->path(), bluez::device, "Disconnect"), logFailure("Disconnect"));
}

void BluezCentral::interfacesAdded(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || !m_loaded)
        return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    const BluezInterfaces interfaces = interfacesArgument(arguments[1]);
    m_objects.add(path, interfaces);
    if (interfaces.contains(bluez::adapter))
        updateState();
    if (interfaces.contains(bluez::device) && m_scanning)
        reportDiscovery(path);
}

void BluezCentral::interfacesRemoved(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || !m_loaded)
        return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    const QStringList interfaces = arguments[1].toStringList();
    m_objects.remove(path, interfaces);
    if (interfaces.contains(bluez::adapter))
        updateState();
    // BlueZ forgets devices it has not seen for a while, and rotating addresses make new ones all the time.
    if (interfaces.contains(bluez::device)) {
        linkEnded(path);
        if (const auto gone = m_peripherals.find(path); gone != m_peripherals.end()) {
            const auto peripheral = gone->second;
            m_peripherals.erase(gone);
            reportLinkDown(*peripheral);
        }
    }
}

void BluezCentral::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 3 || !m_loaded)
        return;
    const QString path = message.path();
    const QString interface = arguments[0].toString();
    const QVariantMap changed = propertiesArgument(arguments[1]);
    m_objects.change(path, interface, changed, arguments[2].toStringList());
    if (interface == QLatin1String(bluez::adapter))
        updateState();
    else if (interface == QLatin1String(bluez::device))
        deviceChanged(path, changed);
    else if (interface == QLatin1String(bluez::gattCharacteristic) && changed.contains("Value"))
        if (const auto peripheral = holder(path))
            peripheral->valueChanged(path, changed.value("Value").toByteArray());
}

void BluezCentral::deviceChanged(const QString& path, const QVariantMap& changed)
{
    if (m_scanning && (changed.contains("RSSI") || changed.contains("Name")))
        reportDiscovery(path);
    const bool down = changed.contains("Connected") && !changed.value("Connected").toBool();
    if (down)
        linkEnded(path);
    const auto known = m_peripherals.find(path);
    if (known == m_peripherals.end())
        return;
    BluezPeripheral& peripheral = *known->second;
    const auto resolving = m_resolving.find(path);
    const bool isResolving = resolving != m_resolving.end() && peripheral.isAttempt(resolving->second);
    if (isResolving && down)
        finishConnect(known->second, linkLostError(m_objects.property(path, bluez::device, "Paired").toBool()));
    else if (isResolving && changed.value("ServicesResolved").toBool())
        finishConnect(known->second, std::nullopt);
    if (changed.contains("Name"))
        peripheral.setName(changed.value("Name").toString().toStdString());
    if (down)
        reportLinkDown(peripheral);
    if (changed.value("ServicesResolved").toBool())
        peripheral.servicesResolved();
}

// An advertisement: the device's name and its signal, which only a device in reach has.
void BluezCentral::reportDiscovery(const QString& path)
{
    const QVariant rssi = m_objects.property(path, bluez::device, "RSSI");
    if (!rssi.isValid())
        return;
    const auto seen = peripheral(path);
    if (!seen)
        return;
    seen->setName(deviceName(path));
    m_delegate.centralManagerDidDiscover(seen, seen->name(), rssi.toInt());
}

void BluezCentral::reportLinkDown(BluezPeripheral& peripheral)
{
    peripheral.releaseWriteLink();
    if (!peripheral.linkUp())
        return;
    peripheral.setLinkUp(false);
    m_delegate.centralManagerDidDisconnectPeripheral(peripheral.shared_from_this(), std::nullopt);
}

std::shared_ptr<BluezPeripheral> BluezCentral::peripheral(const QString& path)
{
    if (const auto known = m_peripherals.find(path); known != m_peripherals.end())
        return known->second;
    const QString address = m_objects.property(path, bluez::device, "Address").toString();
    const std::optional<Uuid> identifier = PrinterProfile::classicID(address.toStdString());
    if (!identifier)
        return nullptr;
    auto made = std::make_shared<BluezPeripheral>(*this, path, *identifier);
    made->setName(deviceName(path));
    m_peripherals.emplace(path, made);
    return made;
}

// The device's own name, never its alias, which BlueZ makes up when there is no name.
std::optional<std::string> BluezCentral::deviceName(const QString& path) const
{
    const QVariant name = m_objects.property(path, bluez::device, "Name");
    return name.isValid() ? std::optional(name.toString().toStdString()) : std::nullopt;
}

std::shared_ptr<BluezPeripheral> BluezCentral::own(const std::shared_ptr<BlePeripheral>& peripheral) const
{
    auto bluezPeripheral = std::dynamic_pointer_cast<BluezPeripheral>(peripheral);
    if (!bluezPeripheral)
        return nullptr;
    const auto known = m_peripherals.find(bluezPeripheral->path());
    return known != m_peripherals.end() && known->second == bluezPeripheral ? bluezPeripheral : nullptr;
}

std::shared_ptr<BluezPeripheral> BluezCentral::holder(const QString& path) const
{
    for (const auto& [devicePath, peripheral] : m_peripherals)
        if (path.startsWith(devicePath + '/'))
            return peripheral;
    return nullptr;
}

} // namespace dotwren
