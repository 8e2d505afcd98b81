#pragma once

#include "links/ble/BleError.h"

#include <QDBusError>

#include <string>

namespace dotwren {

// "name: message" of a D-Bus error reply, the name alone when it has no message.
std::string describe(const QDBusError& error);

// The bus's policy refuses us BlueZ: what the system says when Bluetooth is not ours to use.
bool isAccessDenied(const QDBusError& error);

// A BlueZ error reply as the transports know platform errors: the two pairing failures get the
// central's codes for a broken pairing, every other error the unknown code 0.
BleError bleError(const QDBusError& error);

} // namespace dotwren
