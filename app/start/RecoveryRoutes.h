#pragma once

namespace dotwren {

// Sends the recoveries chosen in a notice and in the print window's notices to the one dispatcher;
// the status menu calls it directly. A desktop without a Bluetooth settings program gets an alert.
void routeRecoveries();

} // namespace dotwren
