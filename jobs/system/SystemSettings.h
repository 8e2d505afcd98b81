#pragma once

#include "core/base/Recovery.h"

#include <functional>

namespace dotwren {

// Opens the desktop's settings that an error's recovery names: the settings program of the session's
// desktop, else one that runs on any desktop (and for printers, else the CUPS web page). Returns at
// once; the programs are tried in the background.
class SystemSettings {
public:
    SystemSettings() = delete;

    // Bluetooth (also for access to Bluetooth, which Linux grants there too); other recoveries do nothing.
    // When no program opens, the programs tried are logged and the unavailable handler runs.
    static void open(Recovery recovery);
    // When neither a program nor the printers' web page opened, the unavailable handler for printers runs.
    static void openPrinters();
    // Run on the main thread when no Bluetooth settings program opened; the application tells the user
    // what to open instead. Unset, nothing more happens.
    static void setBluetoothUnavailableHandler(std::function<void()> handler);
    // The same, for the printer settings.
    static void setPrintersUnavailableHandler(std::function<void()> handler);
};

} // namespace dotwren
