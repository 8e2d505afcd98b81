#pragma once

#include "core/settings/PrinterProfile.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

// The CUPS queue behind which the job server sits, the login item, and the cached answer to
// "is the queue installed for this model and port", which the interface reads without waiting.
class Setup {
public:
    Setup() = delete;

    // The user dismissed the administrator prompt.
    struct CancelledByUser : std::exception {
        const char* what() const noexcept override { return "The administrator prompt was cancelled"; }
    };

    struct ToolResult {
        int status = -1;
        std::string output;
    };

    static const std::string queueName;
    // The queue's title for the stored printer model, or for the given one.
    static std::string queueTitle();
    static std::string queueTitle(const PrinterProfile& profile);
    static std::string supportDirectory();

    // Runs a tool with its standard output and error in one pipe; status -1 when it cannot start.
    static ToolResult run(const std::string& tool, const std::vector<std::string>& arguments);

    // The port this process serves jobs on, which the queue must name: every check and install uses it
    // unless told otherwise.
    static std::uint16_t jobPort();

    static bool printerInstalled(std::uint16_t port = jobPort());
    // A changed answer, as an install's, is published through the status hub, which redraws every view.
    static void refreshPrinterInstalled(std::uint16_t port = jobPort(), std::function<void(bool)> then = {});
    static bool printerInstalledCached();
    // The answer of the last check, none before one has answered; asks nothing.
    static std::optional<bool> printerInstalledIfKnown();
    static void invalidatePrinterCache();
    static void overrideInstalled(bool installed);
    static bool isComplete();

    static void installPrinter(std::uint16_t port = jobPort());
    static void syncDefaultPageSize();

    static bool opensAtLogin();
    // The login item starts the application on the port given, which the queue names; the default port
    // goes unsaid.
    static bool setOpensAtLogin(bool on, std::uint16_t port = jobPort());

    // The shell command that replaces any queue of our name with a new one; every varying value is quoted.
    static std::string installCommand(const std::string& description, std::uint16_t port, const std::string& ppdPath);
};

// Wraps a text in single quotes for /bin/sh, so that nothing inside it is interpreted.
std::string shellQuoted(const std::string& text);

} // namespace dotwren
