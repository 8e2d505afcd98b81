#pragma once

#include "core/base/Recovery.h"

#include <optional>
#include <string>

namespace dotwren {

// The printing state in a few words, as the status item, the print window and the print bar show it.
struct StatusText {
    // What a click on the status offers.
    class Action {
    public:
        enum class Kind { recovery, finishSetup, cancelPrinting };

        static Action recovery(Recovery recovery) { return Action(Kind::recovery, recovery); }
        static Action finishSetup() { return Action(Kind::finishSetup, Recovery::none); }
        static Action cancelPrinting() { return Action(Kind::cancelPrinting, Recovery::none); }

        Kind kind() const { return m_kind; }
        // The recovery a recovery action carries; none for the other kinds.
        Recovery recoveryValue() const { return m_recovery; }

        bool operator==(const Action& other) const
        {
            return m_kind == other.m_kind && Recovery::Value(m_recovery) == Recovery::Value(other.m_recovery);
        }

    private:
        Action(Kind kind, Recovery recovery)
            : m_kind(kind)
            , m_recovery(recovery)
        {
        }

        Kind m_kind;
        Recovery m_recovery;
    };

    std::string title;
    std::string detail;
    // The share of the current label sent, 0…1; only while a label is being sent.
    std::optional<double> progress = std::nullopt;
    bool problem = false;
    std::optional<Action> action = std::nullopt;

    // What a screen reader says: the title, then the detail when there is one.
    std::string spoken() const;

    // The text for this moment, from the status hub, the settings and the cached queue check.
    static StatusText current();

    bool operator==(const StatusText&) const = default;
};

} // namespace dotwren
