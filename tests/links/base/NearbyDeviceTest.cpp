/*
 * Tests NearbyDevice's signal text, which comes from RSSI bands unless the device is paired, and
 * its equality, which compares every field.
 */
#include "links/base/NearbyDevice.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(NearbyDeviceTest, SignalText)
{
    // The band edges are -60 and above for very close (even positive values), -61 to -75 for
    // nearby, and -76 and below for far.
    const std::pair<int, const char*> rows[] = {
        { 5, "Very close" },
        { -60, "Very close" },
        { -61, "Nearby" },
        { -75, "Nearby" },
        { -76, "Far, move closer" },
        { -127, "Far, move closer" },
    };
    for (const auto& [rssi, text] : rows)
        EXPECT_EQ((NearbyDevice { Uuid {}, "ITPP130B", rssi, true, false }.signal()), text) << rssi;
    // A device paired over classic Bluetooth shows the paired text, whatever its RSSI.
    EXPECT_EQ((NearbyDevice { Uuid {}, "D520BT", -20, true, true }.signal()), "Paired with your computer");
    EXPECT_EQ((NearbyDevice { Uuid {}, "D520BT", -90, true, true }.signal()), "Paired with your computer");
}

TEST(NearbyDeviceTest, EqualityComparesAllFields)
{
    const NearbyDevice device { *Uuid::parse("00000000-0000-0000-0000-001A7DDA7113"), "D520BT", 0, true, true };
    NearbyDevice other = device;
    EXPECT_EQ(device, other);
    other.isPairedClassic = false;
    EXPECT_NE(device, other);
}

} // namespace
} // namespace dotwren
