/*
 * Presents one BlueZ device as a Bluetooth LE peripheral by reading the central's cached object
 * tree, not the bus. Its services are the GattService1 objects whose Device property names this
 * device, and its characteristics are those whose Service property names one of those services.
 * Writes with response are WriteValue calls; writes without response, flushing and the MTU go
 * through the BluezWriteLink made at construction. Delegate callbacks hold only a weak pointer, so
 * a peripheral destroyed before they run reports nothing. The central keeps it current through
 * servicesResolved, valueChanged and setLinkUp.
 */
#include "platform/bluez/BluezPeripheral.h"

#include "core/base/Log.h"
#include "links/ble/BlePeripheralDelegate.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezCentral.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezGattCharacteristic.h"
#include "platform/bluez/BluezGattService.h"
#include "platform/bluez/BluezNames.h"
#include "platform/bluez/BluezWriteLink.h"

#include <QDBusObjectPath>

#include <algorithm>

namespace dotwren {

namespace {

// The ATT default, for a BlueZ too old to report the link's MTU.
constexpr int defaultMtu = 23;
// Bytes of the ATT write header (opcode and handle) that each write spends out of the MTU.
constexpr int attHeader = 3;

// Empty when BleUuid::parse rejects the text of the object's UUID property.
std::optional<BleUuid> uuidOf(const BluezObjects& objects, const QString& path, const char* interface)
{
    return BleUuid::parse(objects.property(path, interface, "UUID").toString().toStdString());
}

// Path of the parent object named by an object-path property; empty when the property is absent.
QString parentOf(const BluezObjects& objects, const QString& path, const char* interface, const char* property)
{
    return objects.property(path, interface, property).value<QDBusObjectPath>().path();
}

} // namespace

// The write link reports failures through writeFailed and asks barrier for a characteristic to
// read behind its writes.
BluezPeripheral::BluezPeripheral(BluezCentral& central, QString path, Uuid identifier)
    : m_central(&central)
    , m_centralAlive(central.context())
    , m_path(std::move(path))
    , m_identifier(identifier)
    , m_writeLink(std::make_shared<BluezWriteLink>(
          central, [this](const BleError& error) { writeFailed(error); }, [this] { return barrier(); }))
{
}

BluezPeripheral::~BluezPeripheral() = default;

std::optional<std::string> BluezPeripheral::name() const
{
    std::lock_guard guard(m_nameLock);
    return m_name;
}

void BluezPeripheral::setName(std::optional<std::string> name)
{
    std::lock_guard guard(m_nameLock);
    m_name = std::move(name);
}

void BluezPeripheral::discoverServices()
{
    if (!central())
        return;
    // If BlueZ has already resolved the services, the report is posted so the delegate hears of it
    // after this call returns. Otherwise servicesResolved reports it later.
    if (central()->objects().property(m_path, bluez::device, "ServicesResolved").toBool()) {
        central()->post([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->reportServices();
        });
        return;
    }
    m_awaitingServices = true;
}

void BluezPeripheral::servicesResolved()
{
    // Reports at most once per discoverServices call; a ServicesResolved nobody asked for is
    // ignored.
    if (!m_awaitingServices)
        return;
    m_awaitingServices = false;
    reportServices();
}

// BlueZ exports every GATT object of the device before it reports the services resolved.
void BluezPeripheral::reportServices()
{
    if (!central())
        return;
    const BluezObjects& objects = central()->objects();
    // The list is rebuilt from scratch, so services BlueZ removed disappear and new service
    // objects replace the old ones.
    m_services.clear();
    for (const QString& path : objects.withInterface(bluez::gattService))
        if (parentOf(objects, path, bluez::gattService, "Device") == m_path)
            m_services.push_back(std::make_shared<BluezGattService>(path, uuidOf(objects, path, bluez::gattService)));
    if (m_delegate)
        m_delegate->peripheralDidDiscoverServices(shared_from_this(), std::nullopt);
}

std::vector<std::shared_ptr<BleService>> BluezPeripheral::services() const
{
    return { m_services.begin(), m_services.end() };
}

void BluezPeripheral::discoverCharacteristics(const std::shared_ptr<BleService>& service)
{
    // Only services from this peripheral's own list are accepted, matched by pointer; *found
    // supplies the concrete BluezGattService type.
    const auto found = std::find(m_services.begin(), m_services.end(), service);
    if (!central() || found == m_services.end())
        return;
    central()->post([weak = weak_from_this(), service = *found] {
        if (const auto self = weak.lock(); self && self->central())
            self->reportCharacteristics(service);
    });
}

// The write socket is asked for with the first characteristic that takes writes without response,
// before that is reported: the link's MTU, and so the write length, is known from the first write on.
void BluezPeripheral::reportCharacteristics(const std::shared_ptr<BluezGattService>& service)
{
    const BluezObjects& objects = central()->objects();
    std::vector<std::shared_ptr<BleCharacteristic>> characteristics;
    std::optional<QString> writable;
    for (const QString& path : objects.withInterface(bluez::gattCharacteristic)) {
        if (parentOf(objects, path, bluez::gattCharacteristic, "Service") != service->path())
            continue;
        const QStringList flags = objects.property(path, bluez::gattCharacteristic, "Flags").toStringList();
        // A characteristic whose UUID cannot be parsed is not reported, but the check below can
        // still pick it as the write target.
        if (const auto uuid = uuidOf(objects, path, bluez::gattCharacteristic))
            characteristics.push_back(std::make_shared<BluezGattCharacteristic>(path, *uuid, flags, service));
        if (!writable && flags.contains("write-without-response"))
            writable = path;
    }
    service->setCharacteristics(std::move(characteristics));
    const auto report = [weak = weak_from_this(), service] {
        if (const auto self = weak.lock(); self && self->m_delegate)
            self->m_delegate->peripheralDidDiscoverCharacteristicsFor(self, service, std::nullopt);
    };
    // With a write-without-response characteristic, the report is handed to the write link's
    // prepare instead of being made at once.
    if (writable)
        m_writeLink->prepare(*writable, report);
    else
        report();
}

// The link's MTU: as the write socket reported it, else as the characteristics report it.
int BluezPeripheral::mtu() const
{
    if (const auto acquired = m_writeLink->mtu())
        return *acquired;
    // Without an MTU from the write socket, the largest MTU property among this device's
    // characteristics is used. For example, 247 gives 247, while 0 or a missing property (not
    // above 3) falls back to 23.
    int largest = 0;
    if (central()) {
        const BluezObjects& objects = central()->objects();
        for (const QString& path : objects.withInterface(bluez::gattCharacteristic))
            if (path.startsWith(m_path + '/'))
                largest = std::max(largest, objects.property(path, bluez::gattCharacteristic, "MTU").toInt());
    }
    return largest > attHeader ? largest : defaultMtu;
}

// With the default MTU of 23 this allows 20 bytes per write, whatever the write type.
int BluezPeripheral::maximumWriteValueLength(BleWriteType) const { return mtu() - attHeader; }

// The central must have marked the link up, and the write link must have room.
bool BluezPeripheral::canSendWriteWithoutResponse() const { return m_linkUp && m_writeLink->hasRoom(); }

void BluezPeripheral::writeValue(
    const std::vector<std::uint8_t>& bytes, const std::shared_ptr<BleCharacteristic>& characteristic, BleWriteType type)
{
    const auto target = std::dynamic_pointer_cast<BluezGattCharacteristic>(characteristic);
    if (!central() || !target)
        return;
    const QByteArray value(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // No per-write delegate callback is made for these; a failure arrives later through
    // writeFailed.
    if (type == BleWriteType::withoutResponse) {
        m_writeLink->write(target->path(), value);
        return;
    }
    // The "type" option "request" asks for a write with response; its reply or error is passed to
    // the delegate.
    const QDBusMessage call = bluezMessage(
        target->path(), bluez::gattCharacteristic, "WriteValue", { value, QVariantMap { { "type", "request" } } });
    central()->call(call, [weak = weak_from_this(), target](const QDBusMessage& reply) {
        const auto self = weak.lock();
        if (!self || !self->m_delegate)
            return;
        std::optional<BleError> error;
        if (reply.type() == QDBusMessage::ErrorMessage)
            error = bleError(QDBusError(reply));
        self->m_delegate->peripheralDidWriteValueFor(self, target, error);
    });
}

void BluezPeripheral::setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic)
{
    const auto target = std::dynamic_pointer_cast<BluezGattCharacteristic>(characteristic);
    if (!central() || !target)
        return;
    // Erasing first keeps at most one entry per characteristic, so enabling twice does not add a
    // duplicate.
    std::erase(m_notifying, target);
    if (enabled)
        m_notifying.push_back(target);
    const char* method = enabled ? "StartNotify" : "StopNotify";
    central()->call(bluezMessage(target->path(), bluez::gattCharacteristic, method), logFailure(method));
}

void BluezPeripheral::valueChanged(const QString& characteristicPath, const QByteArray& value)
{
    // Only characteristics with notifications enabled through setNotifyValue get values; values
    // for any others are dropped.
    const auto characteristic = characteristicAt(characteristicPath);
    if (!characteristic)
        return;
    characteristic->setValue({ value.begin(), value.end() });
    if (m_delegate)
        m_delegate->peripheralDidUpdateValueFor(shared_from_this(), characteristic, std::nullopt);
}

void BluezPeripheral::flushWrites()
{
    m_writeLink->flush([weak = weak_from_this()](const std::optional<BleError>& error) {
        if (const auto self = weak.lock(); self && self->m_delegate)
            self->m_delegate->peripheralDidFlushWrites(self, error);
    });
}

std::size_t BluezPeripheral::unconfirmedWriteBytes() const { return m_writeLink->unconfirmed(); }

std::optional<QString> BluezPeripheral::barrier() const
{
    if (!central())
        return std::nullopt;
    const BluezObjects& objects = central()->objects();
    const QString written = m_writeLink->characteristicPath();
    // Everything before the last slash is the service's path, e.g. .../service0010/char0012 gives
    // .../service0010; with nothing written yet, this is empty.
    const QString writtenService = written.left(written.lastIndexOf('/'));
    std::optional<QString> found;
    for (const QString& path : objects.withInterface(bluez::gattCharacteristic)) {
        if (!path.startsWith(m_path + '/')
            || !objects.property(path, bluez::gattCharacteristic, "Flags").toStringList().contains("read"))
            continue;
        // A readable characteristic in the written service wins at once. Otherwise the first
        // readable one of the device, in path order, is kept.
        if (!written.isEmpty() && path.startsWith(writtenService + '/'))
            return path;
        if (!found)
            found = path;
    }
    return found;
}

void BluezPeripheral::writeFailed(const BleError& error)
{
    if (!central())
        return;
    // Posted, so the delegate hears of the failure outside the write link's own call; the
    // characteristic is null because the failure callback names none.
    central()->post([weak = weak_from_this(), error] {
        if (const auto self = weak.lock(); self && self->m_delegate)
            self->m_delegate->peripheralDidWriteValueFor(self, nullptr, error);
    });
}

std::shared_ptr<BluezGattCharacteristic> BluezPeripheral::characteristicAt(const QString& path) const
{
    // Only characteristics with notifications on are searched.
    for (const auto& characteristic : m_notifying)
        if (characteristic->path() == path)
            return characteristic;
    return nullptr;
}

void BluezPeripheral::releaseWriteLink()
{
    // Also drops a pending service discovery, so a later ServicesResolved reports nothing.
    m_awaitingServices = false;
    m_writeLink->release();
}

} // namespace dotwren
