#pragma once

#include <QDBusConnection>

namespace dotwren {

// The system bus as the BlueZ layer reaches it. Qt's own system bus connection stays lost for good
// once the bus went away; this is a connection of our own, made again whenever it is found gone (a
// dbus-daemon that restarted, or one that was not up yet when we started). Used from any thread.
QDBusConnection bluezBus();

} // namespace dotwren
