/*
 * Asks the session bus daemon for the process id owning a name, and turns an error reply such as
 * an unowned name into 0.
 */
#include "tests/support/BusNameOwner.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace dotwren::test {

uint busNameOwner(const QString& name)
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(name);
    return pid.isValid() ? pid.value() : 0;
}

} // namespace dotwren::test
