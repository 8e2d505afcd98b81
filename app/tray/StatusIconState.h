#pragma once

#include "app/models/StatusText.h"
#include "jobs/status/StatusCenter.h"

#include <optional>

namespace dotwren {

// What the status icon shows. The tray is handed a new icon only when this changes.
struct StatusIconState {
    // Anything under way: the printer with paper.
    bool printing = false;
    bool badge = false;
    // The current label's whole percent while a label is being sent.
    std::optional<int> percent;

    bool operator==(const StatusIconState&) const = default;

    // The badge asks for attention: an error not yet seen, or a problem without an error (the printer
    // queue missing). A seen error shows none.
    static StatusIconState of(const StatusCenter::Snapshot& snapshot, const StatusText& status);
};

} // namespace dotwren
