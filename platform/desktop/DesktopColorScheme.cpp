/*
 * Keeps one color-scheme preference for the desktop: the constructor subscribes to SettingChanged
 * from any sender and asks the portal once, and both the answer and every later signal go through
 * take, which emits preferenceChanged only when the value differs. ReadOne is asked first, and an
 * UnknownMethod error makes it ask once more with Read. Without a session bus nothing is asked and
 * the preference stays none.
 */
#include "platform/desktop/DesktopColorScheme.h"

#include "platform/DBusSignal.h"
#include "platform/desktop/DBusNames.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace dotwren {

namespace {

namespace names = dbus::portal;

// Read wraps the value in one more variant than ReadOne does; either way it is taken out whole.
QVariant unwrapped(QVariant value)
{
    // Strips nested QDBusVariant layers one at a time until a plain value remains.
    while (value.canConvert<QDBusVariant>() && value.typeId() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

DesktopColorScheme::Preference preferenceOf(const QVariant& value)
{
    bool isNumber = false;
    // A value of 1 gives dark and 2 gives light; any other number, or a value that is not one,
    // gives none.
    const uint scheme = unwrapped(value).toUInt(&isNumber);
    if (!isNumber)
        return DesktopColorScheme::Preference::none;
    if (scheme == 1)
        return DesktopColorScheme::Preference::dark;
    if (scheme == 2)
        return DesktopColorScheme::Preference::light;
    return DesktopColorScheme::Preference::none;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The signal object is parented to this and goes with it; subscribing before reading leaves no
    // gap in which a change could go unseen.
    auto* changes = new DBusSignal([this](const QDBusMessage& message) { settingChanged(message); }, this);
    changes->connect(bus, QString(), names::path, names::settingsInterface, "SettingChanged");
    read("ReadOne");
}

// Asked without waiting: a portal that has to start first must not hold up the application.
void DesktopColorScheme::read(const char* method)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(names::service, names::path, names::settingsInterface, method);
    message << QString(names::appearance) << QString(names::colorScheme);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    // The watcher is deleted later, once its reply is passed on; method is always a string
    // literal, so the pointer stays valid until then.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        answered(watcher->reply(), method);
    });
}

// Portals before version 2 know only Read.
void DesktopColorScheme::answered(const QDBusMessage& reply, const char* method)
{
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        take(reply.arguments().first());
        return;
    }
    // Any other error leaves the preference as it was, and Read is tried only after ReadOne, so
    // this asks again at most once.
    if (QByteArray(method) == "ReadOne" && reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod")
        read("Read");
}

void DesktopColorScheme::settingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Only the appearance namespace's color-scheme key is taken; other settings in the same signal
    // are ignored.
    if (arguments.size() < 3 || arguments[0].toString() != names::appearance
        || arguments[1].toString() != names::colorScheme)
        return;
    take(arguments[2]);
}

void DesktopColorScheme::take(const QVariant& value)
{
    const Preference preference = preferenceOf(value);
    if (preference == m_preference)
        return;
    m_preference = preference;
    emit preferenceChanged();
}

} // namespace dotwren
