#pragma once

namespace dotwren {

// Installs the Linux implementations of the process-wide platform interfaces. Called once at start;
// it only makes objects, which reach their services on first use.
void installLinuxPlatform();

} // namespace dotwren
