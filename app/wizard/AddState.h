#pragma once

#include <string>
#include <variant>

namespace dotwren {

// Where the installation of the printer queue stands. Equal when the same case with equal payloads.
struct AddState {
    // Nothing has been started.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // The installation runs; the administrator prompt is up.
    struct Waiting {
        bool operator==(const Waiting&) const = default;
    };
    // The queue is installed, also when it was found installed already.
    struct Added {
        bool operator==(const Added&) const = default;
    };
    // The user dismissed the administrator prompt.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    struct Failed {
        std::string details;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Waiting, Added, Cancelled, Failed> value;

    bool operator==(const AddState&) const = default;
};

} // namespace dotwren
