/*
 * Gives GoogleTest readable text for the assistant's three state variants. GoogleTest finds these
 * functions through argument-dependent lookup, because PrintTo sits in the states' own namespace.
 * Each function visits the variant in state.value with one lambda per alternative. It writes the
 * alternative's name and, in brackets, the fields a test compares.
 */
#include "tests/support/WizardStateText.h"

namespace dotwren {

namespace {

// Merges the lambdas into one callable whose call operator is overloaded for each of them.
// std::visit then calls the lambda that matches the held alternative. If an alternative has no
// lambda, the code does not compile.
template <typename... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

// Found lists each device in brackets, and Failed joins title, message and the recovery's raw
// value with " | ".
void PrintTo(const ConnectState& state, std::ostream* out)
{
    std::visit(Overloaded {
                   [out](const ConnectState::Idle&) { *out << "idle"; },
                   [out](const ConnectState::Searching&) { *out << "searching"; },
                   [out](const ConnectState::Found& found) {
                       *out << "found(";
                       // For each device this writes the name, the id text and the rssi, adding "
                       // match" and " paired" only when those are true, as in "[ITPP130B-5C2E <id>
                       // -50 match]".
                       for (const NearbyDevice& device : found.devices)
                           *out << "[" << device.name << " " << device.id.text() << " " << device.rssi
                                << (device.match ? " match" : "") << (device.isPairedClassic ? " paired" : "") << "]";
                       *out << ")";
                   },
                   [out](const ConnectState::Connecting& c) { *out << "connecting(" << c.deviceName << ")"; },
                   [out](const ConnectState::Connected& c) { *out << "connected(" << c.printerName << ")"; },
                   [out](const ConnectState::Failed& f) {
                       *out << "failed(" << f.title << " | " << f.message << " | " << f.recovery.rawValue() << ")";
                   },
               },
        state.value);
}

// AddState's Failed carries only its details text.
void PrintTo(const AddState& state, std::ostream* out)
{
    std::visit(Overloaded {
                   [out](const AddState::Idle&) { *out << "idle"; },
                   [out](const AddState::Waiting&) { *out << "waiting"; },
                   [out](const AddState::Added&) { *out << "added"; },
                   [out](const AddState::Cancelled&) { *out << "cancelled"; },
                   [out](const AddState::Failed& f) { *out << "failed(" << f.details << ")"; },
               },
        state.value);
}

// Progress prints as a plain double, for example "printing(0.42)".
void PrintTo(const TestState& state, std::ostream* out)
{
    std::visit(Overloaded {
                   [out](const TestState::Idle&) { *out << "idle"; },
                   [out](const TestState::Printing& p) { *out << "printing(" << p.progress << ")"; },
                   [out](const TestState::Ask&) { *out << "ask"; },
                   [out](const TestState::Adjusted& a) { *out << "adjusted(" << a.darkness << ")"; },
                   [out](const TestState::Nothing&) { *out << "nothing"; },
                   [out](const TestState::Failed& f) { *out << "failed(" << f.title << " | " << f.message << ")"; },
               },
        state.value);
}

} // namespace dotwren
