/*
 * Tests the user-facing error catalogue. The fixed UserError entries carry a title, message and
 * Recovery; factories build errors from a reason or a printer name; withDetails adds details that
 * appear only in the log form. It also checks Recovery's raw-value round trip and button titles,
 * Failure's plain text, and caughtUserError, which turns whatever exception is in flight into a
 * catalogue error and logs anything foreign. test::StderrCapture collects that log so its line can
 * be checked.
 */
#include "core/base/UserError.h"
#include "core/base/CaughtError.h"
#include "core/base/Failure.h"
#include "tests/support/StderrCapture.h"

#include <functional>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(UserErrorTest, DescriptionAddsDetailsOnlyToTheLogForm)
{
    // withDetails returns a new error; the catalogue entry itself stays without details, as
    // checked below.
    const UserError error = UserError::cancelled.withDetails("socket closed");
    // description is the title, ". " and the message. With details, " [socket closed]" follows,
    // while errorDescription, the user's form, leaves them out. what() gives the log form.
    EXPECT_EQ(UserError::cancelled.description(), "Printing cancelled. The rest of the label wasn’t sent.");
    EXPECT_EQ(error.description(), "Printing cancelled. The rest of the label wasn’t sent. [socket closed]");
    EXPECT_EQ(error.errorDescription(), "Printing cancelled. The rest of the label wasn’t sent.");
    EXPECT_EQ(error.title, UserError::cancelled.title);
    EXPECT_EQ(error.message, UserError::cancelled.message);
    EXPECT_EQ(error.recovery, Recovery::none);
    EXPECT_FALSE(UserError::cancelled.details.has_value());
    EXPECT_STREQ(error.what(), error.description().c_str());
}

// A file of a kind Dotwren prints says why it cannot print this one, not which kinds it prints; the
// log does not say the reason twice.
TEST(UserErrorTest, AnUnprintableFileSaysItsReasonOnce)
{
    const std::string reason = "The image is too large to print (more than 64 megapixels). Save a smaller copy of it.";
    // unprintable reuses unreadable's title and puts the reason in both message and details.
    const UserError error = UserError::unprintable(reason);
    EXPECT_EQ(error.title, UserError::unreadable.title);
    EXPECT_EQ(error.message, reason);
    EXPECT_EQ(error.details, reason);
    EXPECT_EQ(error.recovery, Recovery::none);
    // Unlike the cancelled case, the reason appears once, with no bracketed repeat of the details.
    EXPECT_EQ(error.description(), "Can’t print this file. " + reason);
}

TEST(UserErrorTest, PairedInSettingsQuotesTheNameWithCurlyMarks)
{
    // The name is set in curly quotes U+201C and U+201D, and the path is separated by U+203A.
    const UserError error = UserError::pairedInSettings("D520BT");
    EXPECT_EQ(error.title, "Your computer is paired with the printer");
    EXPECT_EQ(error.message,
        "Pairing in Bluetooth settings blocks Dotwren. Remove \u201CD520BT\u201D in Settings \u203A "
        "Bluetooth, then try again.");
    EXPECT_EQ(error.recovery, Recovery::openBluetoothSettings);
    // The name is quoted as given, spaces included, without trimming.
    EXPECT_EQ(UserError::pairedInSettings(" a ").message.find("\u201C a \u201D") != std::string::npos, true);
}

TEST(UserErrorTest, CatalogueTextsAndRecoveries)
{
    struct Row {
        // A reference to a catalogue entry, which outlives the array.
        const UserError& error;
        const char* title;
        const char* message;
        Recovery recovery;
    };
    const Row rows[] = {
        { UserError::bluetoothOff, "Bluetooth is off", "Turn on Bluetooth in Settings, then try again.",
            Recovery::openBluetoothSettings },
        { UserError::bluetoothDenied, "Dotwren can\u2019t use Bluetooth",
            "Your user may not use Bluetooth here. Ask an administrator to allow it.", Recovery::none },
        { UserError::bluetoothNotRunning, "This computer can\u2019t reach the printer",
            "Bluetooth isn\u2019t running. Start the Bluetooth service, then try again.", Recovery::tryAgain },
        { UserError::bluetoothUnsupported, "This computer can\u2019t reach the printer",
            "It doesn\u2019t support Bluetooth Low Energy. Connect the printer with a USB cable and MUNBYN\u2019s "
            "driver "
            "instead.",
            Recovery::none },
        { UserError::bluetoothNotReady, "Bluetooth isn\u2019t responding",
            "Turn Bluetooth off and on in Settings, then try again.", Recovery::tryAgain },
        { UserError::printerNotFound, "Printer not found",
            "Turn it on and keep it near your computer. If the printer\u2019s app is open on your phone, close it.",
            Recovery::tryAgain },
        { UserError::phomemoNeedsPairing, "Pair your Phomemo with this computer",
            "Pair it in Settings \u203A Bluetooth, then search again. Check the Bluetooth name on the "
            "printer\u2019s self-test label.",
            Recovery::openBluetoothSettings },
        { UserError::choosePhomemo, "Choose your Phomemo",
            "More than one matching printer is paired. Select one in the Setup Assistant.", Recovery::changePrinter },
        { UserError::phomemoNoSerialPort, "This printer has no supported Bluetooth port",
            "This experimental profile needs Bluetooth Classic serial support. Check the selected model and use USB "
            "if necessary.",
            Recovery::changePrinter },
        { UserError::phomemoRejected, "The printer rejected the label",
            "Check the selected Phomemo model, labels and cover, then try again.", Recovery::tryAgain },
        { UserError::phomemoCoverOpen, "The printer cover is open", "Close the cover, then try again.",
            Recovery::tryAgain },
        { UserError::phomemoUnconfirmed, "Check whether the label printed",
            "The data was sent, but the printer didn\u2019t confirm it. Check the label before printing again to avoid "
            "a duplicate.",
            Recovery::none },
        { UserError::noResponse, "The printer didn\u2019t respond",
            "Turn the printer off and on again, then try again.", Recovery::tryAgain },
        { UserError::notAPrinter, "This isn\u2019t an ITPP130B",
            "The selected device can\u2019t print labels. Choose your printer again.", Recovery::changePrinter },
        { UserError::interrupted, "The label didn\u2019t finish printing",
            "The Bluetooth connection dropped. Move the printer closer, then try again.", Recovery::tryAgain },
        { UserError::stalled, "The label didn\u2019t finish printing",
            "Check that labels are loaded and the cover is closed, then try again.", Recovery::tryAgain },
        { UserError::unreadable, "Can\u2019t print this file", "Dotwren prints PDF, PNG and JPEG files.",
            Recovery::none },
        { UserError::emptyPDF, "This PDF is empty", "Download the label again, then print it.", Recovery::none },
        { UserError::needsSetup, "The printer needs to be set up again", "Open the Setup Assistant to fix it.",
            Recovery::runSetup },
        { UserError::cancelled, "Printing cancelled", "The rest of the label wasn\u2019t sent.", Recovery::none },
        { UserError::printerNotAdded, "The printer couldn\u2019t be added",
            "The system didn\u2019t accept it. Try again, or restart your computer if it keeps failing.",
            Recovery::tryAgain },
    };
    for (const Row& row : rows) {
        // Tags each failure with its row's title. Every catalogue entry must carry no details.
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.error.title, row.title);
        EXPECT_EQ(row.error.message, row.message);
        EXPECT_EQ(row.error.recovery, row.recovery);
        EXPECT_FALSE(row.error.details.has_value());
    }
}

TEST(UserErrorTest, RecoveryRawValuesAndButtonTitles)
{
    struct Row {
        Recovery recovery;
        const char* raw;
        std::optional<std::string> title;
    };
    const Row rows[] = {
        { Recovery::tryAgain, "tryAgain", "Try Again" },
        { Recovery::openBluetoothSettings, "openBluetoothSettings", "Open Bluetooth Settings\u2026" },
        { Recovery::openPrivacySettings, "openPrivacySettings", "Open Privacy Settings\u2026" },
        { Recovery::changePrinter, "changePrinter", "Change Printer\u2026" },
        { Recovery::runSetup, "runSetup", "Setup Assistant\u2026" },
        { Recovery::none, "none", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(row.recovery.rawValue(), row.raw);
        EXPECT_EQ(row.recovery.buttonTitle(), row.title);
        // fromRawValue must be the inverse of rawValue for every case.
        EXPECT_EQ(Recovery::fromRawValue(row.raw), row.recovery);
    }
    // Matching is exact: a different word, a different case, an empty string or a trailing space
    // gives no value.
    for (const char* unknown : { "retry", "TryAgain", "", "none " })
        EXPECT_FALSE(Recovery::fromRawValue(unknown).has_value()) << unknown;
}

TEST(UserErrorTest, FailureShowsItsTextUnchanged)
{
    const Failure failure("Cannot write /x/y.png");
    EXPECT_EQ(failure.description, "Cannot write /x/y.png");
    EXPECT_STREQ(failure.what(), "Cannot write /x/y.png");
}

// Whatever was thrown, the user sees a catalogue error; anything else is replaced by the fallback, and
// the log keeps what it was.
TEST(UserErrorTest, ACaughtErrorOfAnotherKindIsReplacedAndLogged)
{
    struct Row {
        // Throws the row's value, which may be a UserError, a Failure, a standard exception or a
        // non-exception type.
        std::function<void()> raise;
        std::string shownTitle;
        // The log line; none when nothing is logged.
        std::optional<std::string> logged;
    };
    // Each log line for a replaced error ends by naming the fallback's title in curly quotes.
    const std::string shownAs = "; shown as “The printer didn’t respond”\n";
    // A thrown UserError passes through unlogged. A Failure is logged with its text,
    // std::bad_alloc with its what() text, and an int with a fixed phrase, and each of the three
    // is shown as the noResponse fallback.
    const Row rows[] = {
        { [] { throw UserError::bluetoothOff; }, UserError::bluetoothOff.title, std::nullopt },
        { [] { throw Failure("Cannot open /dev/rfcomm0"); }, UserError::noResponse.title,
            "Unexpected error: Cannot open /dev/rfcomm0" + shownAs },
        { [] { throw std::bad_alloc(); }, UserError::noResponse.title, "Unexpected error: std::bad_alloc" + shownAs },
        { [] { throw 7; }, UserError::noResponse.title,
            "Unexpected error: an exception that is not a std::exception" + shownAs },
    };
    for (const Row& row : rows) {
        test::StderrCapture log;
        std::optional<UserError> shown;
        try {
            row.raise();
        } catch (...) {
            // Called inside the handler, where the thrown value is still in flight, with
            // noResponse as the fallback.
            shown = caughtUserError(UserError::noResponse);
        }
        // The log is taken after the call and before any assertion, so each row checks only its
        // own output.
        const std::string written = log.finish();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->title, row.shownTitle);
        if (row.logged)
            EXPECT_TRUE(test::contains(written, *row.logged)) << written;
        else
            EXPECT_FALSE(test::contains(written, "Unexpected error")) << written;
    }
}

} // namespace
} // namespace dotwren
