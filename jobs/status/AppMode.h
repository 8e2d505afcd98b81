#pragma once

namespace dotwren {

// Set once at start when the process runs as the desktop application (not headless, not a command).
// Notifications and spoken announcements are made only while it is set.
bool isAppMode();
void setAppMode(bool on);

} // namespace dotwren
