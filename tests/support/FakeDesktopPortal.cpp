/*
 * Answers the portal's Settings interface for one key, the appearance color-scheme, and reads the
 * scheme from the owning FakeDesktopPortal on every call. ReadOne returns the value in one variant
 * and Read in two. A portal set to readOnly refuses ReadOne as an unknown method, and change()
 * stores a new scheme and broadcasts SettingChanged from the fake's own connection.
 */
#include "tests/support/FakeDesktopPortal.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>

namespace dotwren::test {

namespace {

constexpr char portalService[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char appearance[] = "org.freedesktop.appearance";
constexpr char colorSchemeKey[] = "color-scheme";

} // namespace

// The exported object; it lives on the fake portal's thread.
class PortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit PortalSettings(FakeDesktopPortal& owner)
        : m_owner(owner)
    {
    }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        if (m_owner.readOnly()) {
            // Once sendErrorReply is called, QtDBus drops the returned value, so the caller sees
            // only the error, as from a portal without ReadOne.
            sendErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No such method ReadOne");
            return {};
        }
        return QDBusVariant(value(group, key));
    }

    // Version 1 of the portal: the value comes wrapped in one more variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value(group, key))));
    }

private:
    QVariant value(const QString& group, const QString& key)
    {
        // Any other group or key, such as appearance with accent-color, gets NotFound, and the
        // empty variant returned after it is never sent.
        if (group != appearance || key != colorSchemeKey) {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        // Read atomically, because the test may call change() from its own thread while this
        // answers on the fake's thread.
        return QVariant::fromValue(uint(m_owner.colorScheme()));
    }

    FakeDesktopPortal& m_owner;
};

FakeDesktopPortal::FakeDesktopPortal(const std::string& busAddress, unsigned colorScheme, Version version)
    : m_colorScheme(colorScheme)
    , m_version(version)
    , m_object(
          busAddress, portalService, portalPath, [this] { return new PortalSettings(*this); },
          QDBusConnection::ExportAllSlots)
{
}

void FakeDesktopPortal::change(unsigned colorScheme)
{
    // Stored before the signal goes, so a client that reads again when the signal arrives gets the
    // new value.
    m_colorScheme = colorScheme;
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, "SettingChanged");
    signal << QString(appearance) << QString(colorSchemeKey)
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(colorScheme))));
    m_object.bus().send(signal);
}

} // namespace dotwren::test

#include "FakeDesktopPortal.moc"
