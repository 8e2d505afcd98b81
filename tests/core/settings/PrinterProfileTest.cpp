/*
 * Checks the printer profile table: raw values, names, device-name prefixes, print width, default
 * horizontal offset and connection kind for each profile. It also checks exact parsing of raw
 * values, matching of advertised device names, and deriving a classic-connection identifier from
 * an address.
 */
#include "core/settings/PrinterProfile.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(PrinterProfileTest, TableRows)
{
    const PrinterProfile munbyn = PrinterProfile::munbyn;
    const PrinterProfile pm241 = PrinterProfile::phomemo241;
    const PrinterProfile d520 = PrinterProfile::phomemo520;
    EXPECT_EQ(munbyn.rawValue(), "munbyn-itpp130b");
    EXPECT_EQ(pm241.rawValue(), "phomemo-pm241bt");
    EXPECT_EQ(d520.rawValue(), "phomemo-d520bt");
    EXPECT_EQ(munbyn.name(), "MUNBYN ITPP130B");
    EXPECT_EQ(munbyn.menuName(), "MUNBYN ITPP130B");
    EXPECT_EQ(pm241.menuName(), "Phomemo PM-241-BT (Experimental)");
    EXPECT_EQ(d520.menuName(), "Phomemo D520-BT (Experimental)");
    EXPECT_EQ(munbyn.namePrefixes(), std::vector<std::string> { "ITPP130B" });
    EXPECT_EQ(pm241.namePrefixes(), (std::vector<std::string> { "PM-241", "PM241", "QR380A-" }));
    EXPECT_EQ(d520.namePrefixes(), (std::vector<std::string> { "D520", "D52-", "D52_" }));
    EXPECT_EQ(munbyn.maxWidthDots(), 864);
    EXPECT_EQ(d520.maxWidthDots(), 816);
    EXPECT_EQ(munbyn.defaultXOffset(), -8);
    EXPECT_EQ(pm241.defaultXOffset(), 0);
    EXPECT_FALSE(munbyn.usesClassic());
    EXPECT_TRUE(pm241.usesClassic() && d520.usesClassic());
    // These index checks fix the order of allCases, so a new profile must keep these positions.
    EXPECT_EQ(PrinterProfile::allCases()[0], PrinterProfile::munbyn);
    EXPECT_EQ(PrinterProfile::allCases()[2], PrinterProfile::phomemo520);
}

TEST(PrinterProfileTest, RawValuesAreExact)
{
    for (PrinterProfile profile : PrinterProfile::allCases())
        EXPECT_EQ(PrinterProfile::fromRawValue(profile.rawValue()), profile);
    // Parsing is exact: a different case, a leading space, a bare prefix or an empty string is
    // refused.
    for (const char* text : { "Munbyn-ITPP130B", " munbyn-itpp130b", "munbyn", "" })
        EXPECT_FALSE(PrinterProfile::fromRawValue(text).has_value()) << text;
}

TEST(PrinterProfileTest, MatchesNames)
{
    struct Row {
        PrinterProfile profile;
        const char* name;
        bool matches;
    };
    // Per these rows, matching ignores case, and the first profile's prefix may sit anywhere in
    // the name. The other two profiles need the name to start with a prefix, allow spaces or
    // underscores inside it, and refuse names like PM2410, PM241 PRO or D520WF that only begin
    // like a model.
    const Row rows[] = {
        { PrinterProfile::munbyn, "itpp130b-a1b2", true },
        { PrinterProfile::munbyn, "My ITPP130B", true },
        { PrinterProfile::munbyn, "ITPP130", false },
        { PrinterProfile::phomemo241, "PM-241-BT", true },
        { PrinterProfile::phomemo241, "PM241", true },
        { PrinterProfile::phomemo241, "pm 241 bt 1234", true },
        { PrinterProfile::phomemo241, "QR380A-1F2E", true },
        { PrinterProfile::phomemo241, "PM_241_BT", true },
        { PrinterProfile::phomemo241, "PM2410", false },
        { PrinterProfile::phomemo241, "M241", false },
        { PrinterProfile::phomemo241, "X PM241", false },
        { PrinterProfile::phomemo241, "PM241 PRO", false },
        { PrinterProfile::phomemo241, "D520BT", false },
        { PrinterProfile::phomemo520, "D520BT", true },
        { PrinterProfile::phomemo520, "D520-BT_5C3A", true },
        { PrinterProfile::phomemo520, "D52-ABCD", true },
        { PrinterProfile::phomemo520, "d52_abcd", true },
        { PrinterProfile::phomemo520, "D520", true },
        { PrinterProfile::phomemo520, "D5201", false },
        { PrinterProfile::phomemo520, "D520WF", false },
        { PrinterProfile::phomemo520, "D520BT PRO", false },
        { PrinterProfile::phomemo520, "D520-BTwf", false },
        { PrinterProfile::phomemo520, "PM241", false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.profile.matches(std::string(row.name)), row.matches) << row.profile.rawValue() << " " << row.name;
    for (PrinterProfile profile : PrinterProfile::allCases())
        EXPECT_FALSE(profile.matches(std::nullopt));
}

TEST(PrinterProfileTest, ClassicIDFromAddress)
{
    const auto dashes = PrinterProfile::classicID("00-1a-7d-da-71-13");
    const auto colons = PrinterProfile::classicID("00:1A:7D:DA:71:13");
    ASSERT_TRUE(dashes && colons);
    EXPECT_EQ(*dashes, *colons);
    // The six address bytes become the last twelve hex digits, upper-cased and preceded by zeros,
    // and dashes or colons give the same identifier.
    EXPECT_EQ(dashes->text(), "00000000-0000-0000-0000-001A7DDA7113");
    EXPECT_FALSE(PrinterProfile::classicID("00:1A:7D:DA:71:1").has_value());
    // Eleven or thirteen hex digits are refused, so exactly twelve are needed.
    EXPECT_FALSE(PrinterProfile::classicID("00:1A:7D:DA:71:13:4").has_value());
    EXPECT_FALSE(PrinterProfile::classicID("").has_value());
    // Per this row, letters that are not hex digits around the address are skipped, just as the
    // separators are.
    EXPECT_EQ(PrinterProfile::classicID("zz001a7dda7113zz")->text(), "00000000-0000-0000-0000-001A7DDA7113");
}

} // namespace
} // namespace dotwren
