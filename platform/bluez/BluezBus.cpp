/*
 * Keeps one named private system bus connection for the BlueZ layer, shared by all threads under a
 * mutex, and replaces it with a freshly named one whenever it is found disconnected.
 */
#include "platform/bluez/BluezBus.h"

#include <QString>

#include <mutex>

namespace dotwren {

namespace {

struct BusSlot {
    std::mutex lock;
    QString name;
    int connections = 0;
};

BusSlot& busSlot()
{
    // Never destroyed: the process may still call BlueZ as it ends.
    static BusSlot* const slot = new BusSlot;
    return *slot;
}

} // namespace

QDBusConnection bluezBus()
{
    BusSlot& slot = busSlot();
    std::lock_guard guard(slot.lock);
    if (!slot.name.isEmpty()) {
        const QDBusConnection current(slot.name);
        if (current.isConnected())
            return current;
        // The dead connection is dropped by name before a new one is made under another name.
        QDBusConnection::disconnectFromBus(slot.name);
    }
    // The counter gives each attempt a new name, the third being dotwren-bluez-3; if the bus is
    // not up yet, the connection returned is not connected and the next call tries again.
    slot.name = "dotwren-bluez-" + QString::number(++slot.connections);
    return QDBusConnection::connectToBus(QDBusConnection::SystemBus, slot.name);
}

} // namespace dotwren
