/*
 * Subscribes a BluezSignals object to InterfacesAdded and InterfacesRemoved on BlueZ's root object
 * manager and to PropertiesChanged from BlueZ. Each signal reaches the slot of the same name,
 * which passes it to the matching handler given at construction.
 */
#include "BluezSignals.h"

#include "BluezNames.h"

#include <QDBusConnection>

namespace dotwren {

BluezSignals::BluezSignals(Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.connect(bluez::service, bluez::rootPath, bluez::objectManager, "InterfacesAdded", this,
        SLOT(interfacesAdded(QDBusMessage)));
    bus.connect(bluez::service, bluez::rootPath, bluez::objectManager, "InterfacesRemoved", this,
        SLOT(interfacesRemoved(QDBusMessage)));
    // The empty path matches PropertiesChanged from every object BlueZ owns, not from one object
    // only.
    bus.connect(
        bluez::service, QString(), bluez::properties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
}

} // namespace dotwren
