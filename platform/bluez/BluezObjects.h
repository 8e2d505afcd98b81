#pragma once

#include "platform/bluez/BluezCall.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace dotwren {

// The properties of one D-Bus interface, the interfaces of one object, and a whole object tree as
// org.freedesktop.DBus.ObjectManager hands them over.
using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjectMap = QMap<QDBusObjectPath, BluezInterfaces>;

// Makes the tree's D-Bus types known to Qt; cheap after the first call.
void registerBluezTypes();

// BlueZ's object tree as last seen: kept up to date from its signals, or fetched once.
class BluezObjects {
public:
    BluezObjects() = default;
    explicit BluezObjects(const BluezObjectMap& map);

    // The tree of a GetManagedObjects reply.
    static BluezObjects fromReply(const QDBusMessage& reply);

    void add(const QString& path, const BluezInterfaces& interfaces);
    void remove(const QString& path, const QStringList& interfaces);
    void change(
        const QString& path, const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

    bool has(const QString& path, const QString& interface) const;
    QVariant property(const QString& path, const QString& interface, const QString& name) const;
    // The objects offering the interface, in object-path order.
    std::vector<QString> withInterface(const QString& interface) const;
    std::optional<QString> firstAdapter() const;
    std::vector<QString> pairedDevices() const;

private:
    std::map<QString, BluezInterfaces> m_objects;
};

// The whole tree as read from org.bluez on the system bus, or why it could not be read.
struct BluezFetched {
    std::optional<BluezObjects> objects;
    QDBusError error;
};

// Reads the tree, waiting in the given way.
BluezFetched fetchBluezObjects(BluezWait wait);

// Decoders of the argument types that Qt hands over undecoded.
QVariantMap propertiesArgument(const QVariant& argument);
BluezInterfaces interfacesArgument(const QVariant& argument);

} // namespace dotwren
