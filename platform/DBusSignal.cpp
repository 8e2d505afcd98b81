/*
 * Forwards D-Bus signals to a stored function: connect subscribes the deliver slot by its SLOT
 * signature, and deliver calls the handler with each message.
 */
#include "platform/DBusSignal.h"

namespace dotwren {

DBusSignal::DBusSignal(std::function<void(const QDBusMessage&)> handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

bool DBusSignal::connect(
    QDBusConnection bus, const QString& service, const QString& path, const QString& interface, const QString& name)
{
    // Returns whether the subscription could be made.
    return bus.connect(service, path, interface, name, this, SLOT(deliver(QDBusMessage)));
}

void DBusSignal::deliver(const QDBusMessage& message) { m_handler(message); }

} // namespace dotwren
