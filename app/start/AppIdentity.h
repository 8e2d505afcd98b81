#pragma once

namespace dotwren {

// Names the application to the desktop, before its first window: the id its desktop file is named by,
// which Wayland compositors match windows to launchers with, and "Dotwren", the name the status item
// and the desktop show.
void nameApplication();

} // namespace dotwren
