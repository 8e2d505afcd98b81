/*
 * Builds the errors shown to the user from a title, a message, a recovery action and optional
 * details, and keeps the fixed set of them as static constants. withDetails copies an error with
 * new details. errorDescription joins title and message, and description adds the details for the
 * log unless they repeat the message. The factory functions splice a limit, a reason or a device
 * name into the text. what() keeps the log text in a mutable member so that the pointer it returns
 * outlives the call.
 */
#include "core/base/UserError.h"

namespace dotwren {

UserError::UserError(std::string title, std::string message, Recovery recovery, std::optional<std::string> details)
    : title(std::move(title))
    , message(std::move(message))
    , recovery(recovery)
    , details(std::move(details))
{
}

// The copy keeps title, message and recovery; the new text replaces any earlier details rather
// than adding to them.
UserError UserError::withDetails(std::string text) const
{
    UserError copy(title, message, recovery, std::move(text));
    return copy;
}

// For example, bluetoothOff gives "Bluetooth is off. Turn on Bluetooth in Settings, then try
// again."
std::string UserError::errorDescription() const { return title + ". " + message; }

std::string UserError::description() const
{
    std::string text = errorDescription();
    // Details equal to the message are left out, so unprintable("locked") logs only "Can’t print
    // this file. locked" rather than repeating the reason in brackets.
    if (details && *details != message)
        text += " [" + *details + "]";
    return text;
}

const char* UserError::what() const noexcept
{
    // The text is rebuilt on each call and kept in the member because the returned pointer must
    // outlive this function; it stays valid until the next call or until the error is destroyed.
    m_what = description();
    return m_what.c_str();
}

UserError UserError::unprintable(const std::string& reason)
{
    // Borrows the title of the unreadable constant; the reason serves as both the message and the
    // details.
    return UserError(unreadable.title, reason, Recovery::none, reason);
}

UserError UserError::jobTooLarge(const std::string& limit)
{
    // The limit is spliced in as given: "1 GiB" makes "Dotwren takes print jobs of up to 1 GiB.
    // Print the document in smaller parts."
    return UserError("This job is too large to print",
        "Dotwren takes print jobs of up to " + limit + ". Print the document in smaller parts.", Recovery::none);
}

UserError UserError::jobTooSlow(const std::string& limit)
{
    return UserError("This job took too long to arrive",
        "Dotwren receives a print job for at most " + limit + ". Print the document in smaller parts.", Recovery::none);
}

UserError UserError::pairedInSettings(const std::string& deviceName)
{
    // The device name is quoted inside the message so that the user can find the pairing to
    // remove.
    return UserError("Your computer is paired with the printer",
        "Pairing in Bluetooth settings blocks Dotwren. Remove “" + deviceName
            + "” in Settings › Bluetooth, then try again.",
        Recovery::openBluetoothSettings);
}

// The fixed errors are constants built during static initialisation, none with details; each
// carries the recovery that its button offers.
const UserError UserError::bluetoothOff(
    "Bluetooth is off", "Turn on Bluetooth in Settings, then try again.", Recovery::openBluetoothSettings);
const UserError UserError::bluetoothDenied("Dotwren can’t use Bluetooth",
    "Your user may not use Bluetooth here. Ask an administrator to allow it.", Recovery::none);
const UserError UserError::bluetoothUnsupported("This computer can’t reach the printer",
    "It doesn’t support Bluetooth Low Energy. Connect the printer with a USB cable and MUNBYN’s driver instead.",
    Recovery::none);
const UserError UserError::bluetoothNotRunning("This computer can’t reach the printer",
    "Bluetooth isn’t running. Start the Bluetooth service, then try again.", Recovery::tryAgain);
const UserError UserError::bluetoothNotReady(
    "Bluetooth isn’t responding", "Turn Bluetooth off and on in Settings, then try again.", Recovery::tryAgain);
const UserError UserError::printerNotFound("Printer not found",
    "Turn it on and keep it near your computer. If the printer’s app is open on your phone, close it.",
    Recovery::tryAgain);
const UserError UserError::phomemoNeedsPairing("Pair your Phomemo with this computer",
    "Pair it in Settings › Bluetooth, then search again. Check the Bluetooth name on the printer’s "
    "self-test label.",
    Recovery::openBluetoothSettings);
const UserError UserError::choosePhomemo("Choose your Phomemo",
    "More than one matching printer is paired. Select one in the Setup Assistant.", Recovery::changePrinter);
const UserError UserError::phomemoNoSerialPort("This printer has no supported Bluetooth port",
    "This experimental profile needs Bluetooth Classic serial support. Check the selected model and use USB if "
    "necessary.",
    Recovery::changePrinter);
const UserError UserError::phomemoRejected("The printer rejected the label",
    "Check the selected Phomemo model, labels and cover, then try again.", Recovery::tryAgain);
const UserError UserError::phomemoCoverOpen(
    "The printer cover is open", "Close the cover, then try again.", Recovery::tryAgain);
const UserError UserError::phomemoUnconfirmed("Check whether the label printed",
    "The data was sent, but the printer didn’t confirm it. Check the label before printing again to avoid a "
    "duplicate.",
    Recovery::none);
const UserError UserError::noResponse(
    "The printer didn’t respond", "Turn the printer off and on again, then try again.", Recovery::tryAgain);
const UserError UserError::notAPrinter("This isn’t an ITPP130B",
    "The selected device can’t print labels. Choose your printer again.", Recovery::changePrinter);
const UserError UserError::interrupted("The label didn’t finish printing",
    "The Bluetooth connection dropped. Move the printer closer, then try again.", Recovery::tryAgain);
const UserError UserError::stalled("The label didn’t finish printing",
    "Check that labels are loaded and the cover is closed, then try again.", Recovery::tryAgain);
const UserError UserError::unreadable(
    "Can’t print this file", "Dotwren prints PDF, PNG and JPEG files.", Recovery::none);
const UserError UserError::emptyPDF("This PDF is empty", "Download the label again, then print it.", Recovery::none);
const UserError UserError::needsSetup(
    "The printer needs to be set up again", "Open the Setup Assistant to fix it.", Recovery::runSetup);
const UserError UserError::cancelled("Printing cancelled", "The rest of the label wasn’t sent.", Recovery::none);
const UserError UserError::printerNotAdded("The printer couldn’t be added",
    "The system didn’t accept it. Try again, or restart your computer if it keeps failing.", Recovery::tryAgain);

} // namespace dotwren
