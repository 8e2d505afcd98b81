#pragma once

#include "core/base/Uuid.h"

#include <string>

namespace dotwren {

// A printer that a search found: a Bluetooth LE device that showed a name, or a paired Classic printer.
struct NearbyDevice {
    Uuid id;
    std::string name;
    int rssi = 0;
    bool match = false;
    bool isPairedClassic = false;

    // The proximity text shown beside the name.
    std::string signal() const;

    bool operator==(const NearbyDevice&) const = default;
};

} // namespace dotwren
