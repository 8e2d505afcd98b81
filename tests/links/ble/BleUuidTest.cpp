/*
 * Checks parsing, equality and display of BLE UUIDs. 4- and 8-digit short forms expand onto the
 * Bluetooth Base UUID, letter case is ignored when comparing, and text shows base UUIDs in their
 * short form, upper-cased.
 */
#include "links/ble/BleUuid.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(BleUuidTest, ShortFormsStandForTheirLongForm)
{
    const std::pair<const char*, const char*> rows[] = {
        { "180F", "0000180F-0000-1000-8000-00805F9B34FB" },
        { "180f", "0000180f-0000-1000-8000-00805f9b34fb" },
        { "0001180F", "0001180F-0000-1000-8000-00805F9B34FB" },
    };
    for (const auto& [shortForm, longForm] : rows)
        EXPECT_EQ(BleUuid(shortForm), BleUuid(longForm)) << shortForm;
    // A different short value and a different base both make UUIDs unequal.
    EXPECT_NE(BleUuid("180F"), BleUuid("180A"));
    EXPECT_NE(BleUuid("180F"), BleUuid("0000180F-0000-1000-8000-00805F9B34FC"));
}

TEST(BleUuidTest, TextIsShortOnTheBaseAndUpperCase)
{
    const std::pair<const char*, const char*> rows[] = {
        { "180f", "180F" },
        { "0000180F-0000-1000-8000-00805F9B34FB", "180F" },
        { "0001180F", "0001180F" },
        { "49535343-8841-43f4-a8d4-ecbe34729bb3", "49535343-8841-43F4-A8D4-ECBE34729BB3" },
    };
    for (const auto& [text, shown] : rows)
        EXPECT_EQ(BleUuid(text).text(), shown) << text;
}

TEST(BleUuidTest, RejectsOtherTexts)
{
    // parse gives no value for empty text, 3 or 5 digits, a letter O in place of a zero, or a long
    // form without dashes; the constructor throws instead.
    for (const char* text : { "", "180", "18OF", "180F1", "49535343884143F4A8D4ECBE34729BB3" })
        EXPECT_EQ(BleUuid::parse(text), std::nullopt) << text;
    EXPECT_THROW(BleUuid("xyz"), std::invalid_argument);
}

} // namespace
} // namespace dotwren
