#pragma once

#include "core/base/Recovery.h"

namespace dotwren {

// Opens the desktop's settings that an error's recovery names.
class SystemSettings {
public:
    SystemSettings() = delete;

    // Bluetooth (also for access to Bluetooth, which Linux grants there too); other recoveries do nothing.
    static void open(Recovery recovery);
    static void openPrinters();
};

} // namespace dotwren
