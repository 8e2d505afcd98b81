/*
 * Chooses the proximity text: Paired Classic comes first, then RSSI at -60 or above, then -75 or
 * above.
 */
#include "links/base/NearbyDevice.h"

namespace dotwren {

std::string NearbyDevice::signal() const
{
    if (isPairedClassic)
        return "Paired with your computer";
    if (rssi >= -60)
        return "Very close";
    if (rssi >= -75)
        return "Nearby";
    return "Far, move closer";
}

} // namespace dotwren
