/*
 * Registers the serial port client profile with BlueZ and keeps the sockets BlueZ hands over.
 * ensureRegistered looks up the current owner of org.bluez, exports this object if the bus
 * connection is new, and calls RegisterProfile. It skips all that when the owner and connection
 * still match a successful registration. NewConnection keeps a duplicate of each handed-over
 * socket, per device path, until take removes it.
 */
#include "platform/bluez/BluezSerialProfile.h"

#include "core/base/Log.h"
#include "platform/bluez/BluezBus.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <fcntl.h>
#include <unistd.h>

namespace dotwren {

namespace {

constexpr int ownerTimeoutMs = 5000;

} // namespace

BluezSerialProfile& BluezSerialProfile::shared()
{
    // Never destroyed: BlueZ may call it up to the end of the process.
    static BluezSerialProfile* profile = new BluezSerialProfile;
    return *profile;
}

// A restarted bluetoothd is a new owner of org.bluez that knows no profile of ours, and a bus that
// came back is a new connection that knows no object of ours.
bool BluezSerialProfile::ensureRegistered()
{
    QDBusMessage ownerCall = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner");
    ownerCall << QString(bluez::service);
    const QDBusMessage owner = callBluezAndWait(ownerCall, BluezWait::turningLoop, ownerTimeoutMs);
    if (owner.type() != QDBusMessage::ReplyMessage) {
        say("Bluetooth: BlueZ is not running: " + describe(QDBusError(owner)));
        return false;
    }
    QDBusConnection bus = bluezBus();
    const QString current = owner.arguments().value(0).toString();
    // Registration is redone after the owner or the connection changes, or after Release has
    // cleared m_registered.
    if (m_registered && current == m_owner && bus.name() == m_exportedOn)
        return true;
    m_registered = false;
    // The object is exported once per connection; a retry on the same connection reuses that
    // export.
    if (bus.name() != m_exportedOn) {
        if (!bus.registerObject(bluez::serialProfilePath, this, QDBusConnection::ExportAllSlots)) {
            say("Bluetooth: cannot export the serial port profile: " + describe(bus.lastError()));
            return false;
        }
        m_exportedOn = bus.name();
    }
    const QVariantMap options { { "Role", "client" }, { "AutoConnect", false } };
    const QDBusMessage call = bluezMessage(bluez::managerPath, bluez::profileManager, "RegisterProfile",
        { QVariant::fromValue(QDBusObjectPath(bluez::serialProfilePath)), bluez::serialPortUuid, options });
    const QDBusMessage reply = callBluezAndWait(call, BluezWait::turningLoop);
    m_registered = reply.type() == QDBusMessage::ReplyMessage;
    // The owner is recorded even on failure, but m_registered stays false, so the next call
    // retries.
    m_owner = current;
    if (!m_registered)
        say("Bluetooth: serial port profile not registered: " + describe(QDBusError(reply)));
    return m_registered;
}

std::optional<int> BluezSerialProfile::take(const QString& devicePath)
{
    const auto found = m_sockets.find(devicePath);
    if (found == m_sockets.end())
        return std::nullopt;
    const int socket = found->second;
    m_sockets.erase(found);
    return socket;
}

void BluezSerialProfile::Release() { m_registered = false; }

void BluezSerialProfile::NewConnection(
    const QDBusObjectPath& device, const QDBusUnixFileDescriptor& socket, const QVariantMap&)
{
    // An untaken socket from an earlier connection to the same device is closed first.
    closeHandedOver(device.path());
    // The duplicate, made with close-on-exec, stays open for the caller after the D-Bus descriptor
    // object is gone; if duplicating fails, nothing is kept.
    const int own = ::fcntl(socket.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (own >= 0)
        m_sockets[device.path()] = own;
}

void BluezSerialProfile::RequestDisconnection(const QDBusObjectPath& device) { closeHandedOver(device.path()); }

void BluezSerialProfile::closeHandedOver(const QString& devicePath)
{
    if (const std::optional<int> stale = take(devicePath))
        ::close(*stale);
}

} // namespace dotwren
