/*
 * Checks that sharedPrinter returns the same connection for the same profile and the same ordered
 * name list, whatever the other options are. Only the most recent connection is kept, so switching
 * back to an earlier key builds a new one.
 */
#include "jobs/pipeline/SharedPrinter.h"

#include "tests/support/SimPrintersTest.h"

namespace dotwren::test {
namespace {

using SharedPrinterTest = SimPrintersTest;

// Sets only the two fields that choose the connection.
Options optionsFor(PrinterProfile profile, std::vector<std::string> names)
{
    Options opts;
    opts.profile = profile;
    opts.names = std::move(names);
    return opts;
}

TEST_F(SharedPrinterTest, OneConnectionPerModelAndNameFilter)
{
    const auto first = sharedPrinter(optionsFor(PrinterProfile::munbyn, {}));
    Options other = optionsFor(PrinterProfile::munbyn, {});
    other.copies = 3;
    other.chunk = 100;
    // Copies and chunk are not part of the key, so the first connection comes back.
    EXPECT_EQ(sharedPrinter(other), first);

    const auto filtered = sharedPrinter(optionsFor(PrinterProfile::munbyn, { "ITPP130B_LE" }));
    EXPECT_NE(filtered, first);
    EXPECT_EQ(filtered->names(), std::vector<std::string> { "ITPP130B_LE" });
    EXPECT_EQ(sharedPrinter(optionsFor(PrinterProfile::munbyn, { "ITPP130B_LE" })), filtered);

    // The same names in another order are another filter.
    const auto two = sharedPrinter(optionsFor(PrinterProfile::munbyn, { "A", "B" }));
    EXPECT_NE(sharedPrinter(optionsFor(PrinterProfile::munbyn, { "B", "A" })), two);

    const auto phomemo = sharedPrinter(optionsFor(PrinterProfile::phomemo241, {}));
    EXPECT_EQ(phomemo->profile(), PrinterProfile::phomemo241);
    EXPECT_NE(sharedPrinter(optionsFor(PrinterProfile::phomemo520, {})), phomemo);
    // Going back makes a new one: only the last is kept.
    EXPECT_NE(sharedPrinter(optionsFor(PrinterProfile::munbyn, {})), first);
}

} // namespace
} // namespace dotwren::test
