#pragma once

#include "core/base/Recovery.h"

namespace dotwren {

// Opens the desktop's settings that an error's recovery names: the settings program of the session's
// desktop, else one that runs on any desktop (and for printers, else the CUPS web page). Returns at
// once; the programs are tried in the background.
class SystemSettings {
public:
    SystemSettings() = delete;

    // Bluetooth (also for access to Bluetooth, which Linux grants there too); other recoveries do nothing.
    static void open(Recovery recovery);
    static void openPrinters();
};

} // namespace dotwren
