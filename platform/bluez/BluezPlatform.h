#pragma once

namespace dotwren {

// Installs BlueZ as the process's Bluetooth LE platform and Bluetooth Classic host.
// Called once at start-up, before any transport is made.
void installBluezPlatform();

} // namespace dotwren
