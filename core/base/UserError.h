#pragma once

#include "core/base/Recovery.h"

#include <exception>
#include <optional>
#include <string>

namespace dotwren {

// Every failure that can reach the user: what happened, what to do, and the one action to offer.
// Thrown as a value; lower layers attach their failure's text with withDetails.
class UserError : public std::exception {
public:
    UserError(
        std::string title, std::string message, Recovery recovery, std::optional<std::string> details = std::nullopt);

    std::string title;
    std::string message;
    Recovery recovery;
    std::optional<std::string> details;

    UserError withDetails(std::string details) const;

    // What the desktop shows: never the details.
    std::string errorDescription() const;
    // What the log shows: the details too, in brackets, unless they are the message.
    std::string description() const;

    const char* what() const noexcept override;

    static UserError pairedInSettings(const std::string& deviceName);
    // "Can’t print this file" for a document of a kind Dotwren prints, with the reason it cannot print
    // this one (damaged, locked, too large) as its message and its details.
    static UserError unprintable(const std::string& reason);
    // A print job the job server did not take whole, with the limit it passed ("1 GiB", "10 minutes").
    static UserError jobTooLarge(const std::string& limit);
    static UserError jobTooSlow(const std::string& limit);

    static const UserError bluetoothOff;
    static const UserError bluetoothDenied;
    static const UserError bluetoothUnsupported;
    static const UserError bluetoothNotRunning;
    static const UserError bluetoothNotReady;
    static const UserError printerNotFound;
    static const UserError phomemoNeedsPairing;
    static const UserError choosePhomemo;
    static const UserError phomemoNoSerialPort;
    static const UserError phomemoRejected;
    static const UserError phomemoCoverOpen;
    static const UserError phomemoUnconfirmed;
    static const UserError noResponse;
    static const UserError notAPrinter;
    static const UserError interrupted;
    static const UserError stalled;
    static const UserError unreadable;
    static const UserError emptyPDF;
    static const UserError needsSetup;
    static const UserError cancelled;
    static const UserError printerNotAdded;

private:
    mutable std::string m_what;
};

} // namespace dotwren
