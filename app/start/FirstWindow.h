#pragma once

#include "core/settings/Options.h"

namespace dotwren {

// The window the application opens at start, by the first rule that applies.
enum class FirstWindow {
    demoWizard,
    demoBatch,
    demoWindow,
    // A dry-run folder, or setup finished or dismissed once: the status item alone.
    none,
    // A first run: the setup assistant on its current step.
    assistant,
};

FirstWindow firstWindowFor(const Options& opts);

// Opens that window once the event loop runs; files that no demonstration mode shows are then handed
// over like documents from the desktop.
void openFirstWindow(const Options& opts);

} // namespace dotwren
