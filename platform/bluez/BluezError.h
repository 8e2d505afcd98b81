#pragma once

#include "links/ble/BleError.h"

#include <QDBusError>

#include <string>

namespace dotwren {

// "name: message" of a D-Bus error reply, the name alone when it has no message.
std::string describe(const QDBusError& error);

// The bus's policy refuses us BlueZ: what the system says when Bluetooth is not ours to use.
bool isAccessDenied(const QDBusError& error);

// Nobody answers for BlueZ: no system bus, no owner of org.bluez and none the bus could start. The
// same to the transports as a machine without an adapter.
bool isBluezAbsent(const QDBusError& error);

// A BlueZ error reply as the transports know platform errors: the two pairing failures get the
// central's codes for a broken pairing, every other error the unknown code 0.
BleError bleError(const QDBusError& error);

// A failed Connect. BlueZ never answers it with a pairing error: a device that lost the keys we keep
// for it makes the encryption fail, the kernel drops the link, and Connect fails with the reason the
// link went down. Key-missing reasons, and a locally aborted link of a paired device, count as a
// broken pairing.
BleError connectError(const QDBusError& error, bool paired);
// The link went down before BlueZ had resolved the services: on a paired device, a broken pairing.
BleError linkLostError(bool paired);

} // namespace dotwren
