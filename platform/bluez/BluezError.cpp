/*
 * Turns BlueZ's D-Bus error replies into what the transports use. It gives a printable
 * description, tells access denial and BlueZ's absence apart, and builds BleError values. Their
 * code marks a broken pairing when the error name, or the reason of a failed Connect, shows one,
 * and stays 0 otherwise.
 */
#include "platform/bluez/BluezError.h"

#include "platform/bluez/BluezNames.h"

namespace dotwren {

std::string describe(const QDBusError& error)
{
    const std::string name = error.name().toStdString();
    const std::string message = error.message().toStdString();
    // For example, a name N with a message M gives "N: M".
    return message.empty() ? name : name + ": " + message;
}

bool isAccessDenied(const QDBusError& error) { return error.name() == QLatin1String(bluez::errorAccessDenied); }

bool isBluezAbsent(const QDBusError& error)
{
    // Spawn.* errors are the bus failing to start a service it knows.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected
        || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

BleError bleError(const QDBusError& error)
{
    int code = 0;
    // Only the two authentication error names change the code. The description keeps the whole
    // error text in every case.
    if (error.name() == QLatin1String(bluez::errorAuthenticationFailed))
        code = BleError::peerRemovedPairingInformation;
    else if (error.name() == QLatin1String(bluez::errorAuthenticationTimeout))
        code = BleError::encryptionTimedOut;
    return BleError { BleError::centralDomain, code, describe(error) };
}

BleError connectError(const QDBusError& error, bool paired)
{
    BleError converted = bleError(error);
    const QString reason = error.message();
    // The reasons of BlueZ 5.65 on, then what older ones say: strerror of EBADE and ECONNABORTED.
    const bool keyMissing = reason.endsWith("-key-missing") || reason == "Invalid exchange";
    const bool abortedHere = reason == "le-connection-abort-by-local" || reason == "Software caused connection abort";
    // A locally aborted link counts only on a paired device. For example, paired false with reason
    // "le-connection-abort-by-local" keeps the code bleError chose.
    if (keyMissing || (paired && abortedHere))
        converted.code = BleError::peerRemovedPairingInformation;
    return converted;
}

BleError linkLostError(bool paired)
{
    // An unpaired device gets the unknown code 0, and only the message says the link dropped.
    return BleError { BleError::centralDomain, paired ? BleError::peerRemovedPairingInformation : 0,
        paired ? "The link to the paired device dropped during service discovery"
               : "The link dropped during service discovery" };
}

} // namespace dotwren
