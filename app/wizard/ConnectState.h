#pragma once

#include "core/base/Recovery.h"
#include "core/base/UserError.h"
#include "links/base/NearbyDevice.h"

#include <string>
#include <variant>
#include <vector>

namespace dotwren {

// Where the connect step (and the print window's printer pane) stands. Two states are equal when they
// are the same case with equal payloads; device lists compare device by device, in order.
struct ConnectState {
    // Nothing has been started.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // A Bluetooth scan is running.
    struct Searching {
        bool operator==(const Searching&) const = default;
    };
    // Matching printers were found; the search never shows an empty list.
    struct Found {
        std::vector<NearbyDevice> devices;
        bool operator==(const Found&) const = default;
    };
    // The one-shot connection to the chosen device is running.
    struct Connecting {
        std::string deviceName;
        bool operator==(const Connecting&) const = default;
    };
    // A printer is remembered.
    struct Connected {
        std::string printerName;
        bool operator==(const Connected&) const = default;
    };
    // The search or the connection failed; the error's details are dropped.
    struct Failed {
        std::string title;
        std::string message;
        Recovery recovery = Recovery::none;

        static Failed of(const UserError& error) { return { error.title, error.message, error.recovery }; }

        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Searching, Found, Connecting, Connected, Failed> value;

    bool operator==(const ConnectState&) const = default;
};

} // namespace dotwren
