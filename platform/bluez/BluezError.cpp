#include "platform/bluez/BluezError.h"

#include "platform/bluez/BluezNames.h"

namespace dotwren {

std::string describe(const QDBusError& error)
{
    const std::string name = error.name().toStdString();
    const std::string message = error.message().toStdString();
    return message.empty() ? name : name + ": " + message;
}

bool isAccessDenied(const QDBusError& error) { return error.name() == QLatin1String(bluez::errorAccessDenied); }

BleError bleError(const QDBusError& error)
{
    int code = 0;
    if (error.name() == QLatin1String(bluez::errorAuthenticationFailed))
        code = BleError::peerRemovedPairingInformation;
    else if (error.name() == QLatin1String(bluez::errorAuthenticationTimeout))
        code = BleError::encryptionTimedOut;
    return BleError { BleError::centralDomain, code, describe(error) };
}

} // namespace dotwren
