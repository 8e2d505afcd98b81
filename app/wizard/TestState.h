#pragma once

#include <string>
#include <variant>

namespace dotwren {

// Where the test print and the user's verdict on it stand. Equal when the same case with equal payloads.
struct TestState {
    // Nothing has been started.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // The test label is being sent; progress runs from 0 to 1.
    struct Printing {
        double progress = 0;
        bool operator==(const Printing&) const = default;
    };
    // The label was sent; the user is asked how it looks.
    struct Ask {
        bool operator==(const Ask&) const = default;
    };
    // The user chose Too Light or Too Dark; the darkness (1 to 15) now stored.
    struct Adjusted {
        int darkness = 0;
        // What the step says of it, and announces.
        std::string text() const { return "Darkness set to " + std::to_string(darkness) + ". Print again to check."; }
        bool operator==(const Adjusted&) const = default;
    };
    // The user reported that no label came out.
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Failed {
        std::string title;
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Printing, Ask, Adjusted, Nothing, Failed> value;

    bool operator==(const TestState&) const = default;
};

} // namespace dotwren
