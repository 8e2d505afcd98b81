#pragma once

#include "app/models/Pane.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace dotwren {

// The print window as the status menu, the key equivalents and a retried job reach it. The application's
// wiring fills this in at start; an empty one does nothing.
struct PrintWindowLink {
    // Opens or raises the window, on the given pane or on the one it last showed.
    std::function<void(std::optional<Pane>)> show;
    // The window's open panel, raised when it is already open.
    std::function<void()> chooseFiles;
    // The window model takes over the stored settings.
    std::function<void()> refreshSettings;
    // A retry printed the stored failed job with this number.
    std::function<void(std::uint64_t)> failedJobPrinted;
};

PrintWindowLink& printWindowLink();

} // namespace dotwren
