/*
 * Keeps a local copy of BlueZ's D-Bus object tree, keyed by object path, and answers queries about
 * it. The tree is fetched whole with GetManagedObjects, or built from such a reply. add, remove
 * and change then patch it as interface and property changes arrive, and the queries read only
 * this copy, never the bus. Each entry point that decodes D-Bus arguments calls registerBluezTypes
 * first.
 */
#include "platform/bluez/BluezObjects.h"

#include "platform/bluez/BluezNames.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace dotwren {

namespace {

// Long enough for a busy daemon, short enough that a hung one does not hold up the program.
constexpr int fetchTimeoutMs = 5000;

} // namespace

void registerBluezTypes()
{
    // A function-local static runs the registration once per process, and thread-safely, however
    // often this is called.
    static const bool registered = [] {
        qDBusRegisterMetaType<BluezInterfaces>();
        qDBusRegisterMetaType<BluezObjectMap>();
        return true;
    }();
    (void)registered;
}

BluezObjects::BluezObjects(const BluezObjectMap& map)
{
    for (auto object = map.begin(); object != map.end(); ++object)
        m_objects[object.key().path()] = object.value();
}

BluezFetched fetchBluezObjects(BluezWait wait)
{
    registerBluezTypes();
    const QDBusMessage call = bluezMessage(bluez::rootPath, bluez::objectManager, "GetManagedObjects");
    const QDBusMessage reply = callBluezAndWait(call, wait, fetchTimeoutMs);
    // Anything but a reply yields no tree, and the reply is kept as the error.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return { std::nullopt, QDBusError(reply) };
    return { BluezObjects::fromReply(reply), QDBusError() };
}

BluezObjects BluezObjects::fromReply(const QDBusMessage& reply)
{
    registerBluezTypes();
    // A reply without arguments gives an empty tree rather than failing.
    if (reply.arguments().isEmpty())
        return {};
    return BluezObjects(qdbus_cast<BluezObjectMap>(reply.arguments().constFirst()));
}

void BluezObjects::add(const QString& path, const BluezInterfaces& interfaces)
{
    // operator[] creates the object if it is new. Interfaces are merged in: one already present is
    // replaced whole, and the others are kept.
    BluezInterfaces& object = m_objects[path];
    for (auto interface = interfaces.begin(); interface != interfaces.end(); ++interface)
        object[interface.key()] = interface.value();
}

void BluezObjects::remove(const QString& path, const QStringList& interfaces)
{
    const auto object = m_objects.find(path);
    if (object == m_objects.end())
        return;
    for (const QString& interface : interfaces)
        object->second.remove(interface);
    // An object left with no interfaces is dropped, so has and withInterface never see an empty
    // entry.
    if (object->second.isEmpty())
        m_objects.erase(object);
}

void BluezObjects::change(
    const QString& path, const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    const auto object = m_objects.find(path);
    // Changes for an object or interface not in the tree are ignored rather than creating a
    // partial entry.
    if (object == m_objects.end() || !object->second.contains(interface))
        return;
    QVariantMap& properties = object->second[interface];
    for (auto property = changed.begin(); property != changed.end(); ++property)
        properties[property.key()] = property.value();
    for (const QString& name : invalidated)
        properties.remove(name);
}

bool BluezObjects::has(const QString& path, const QString& interface) const
{
    const auto object = m_objects.find(path);
    return object != m_objects.end() && object->second.contains(interface);
}

QVariant BluezObjects::property(const QString& path, const QString& interface, const QString& name) const
{
    const auto object = m_objects.find(path);
    if (object == m_objects.end())
        return {};
    // A missing interface gives an empty map, and a missing property an invalid QVariant.
    return object->second.value(interface).value(name);
}

std::vector<QString> BluezObjects::withInterface(const QString& interface) const
{
    std::vector<QString> paths;
    for (const auto& [path, interfaces] : m_objects)
        if (interfaces.contains(interface))
            paths.push_back(path);
    return paths;
}

// Because m_objects is a std::map, the first adapter is the one with the smallest path, e.g.
// /org/bluez/hci0 before /org/bluez/hci1.
std::optional<QString> BluezObjects::firstAdapter() const
{
    const std::vector<QString> adapters = withInterface(bluez::adapter);
    if (adapters.empty())
        return std::nullopt;
    return adapters.front();
}

std::vector<QString> BluezObjects::pairedDevices() const
{
    std::vector<QString> paired;
    for (const QString& path : withInterface(bluez::device))
        if (property(path, bluez::device, "Paired").toBool())
            paired.push_back(path);
    return paired;
}

QVariantMap propertiesArgument(const QVariant& argument) { return qdbus_cast<QVariantMap>(argument); }

BluezInterfaces interfacesArgument(const QVariant& argument)
{
    registerBluezTypes();
    return qdbus_cast<BluezInterfaces>(argument);
}

} // namespace dotwren
