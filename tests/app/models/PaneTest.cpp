/*
 * Pins the sidebar's Pane cases in order, each with its raw value, id, title and symbol. It also
 * checks that fromRawValue maps each raw value back and rejects other text.
 */
#include "app/models/Pane.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

TEST(PaneTest, RawValuesTitlesAndSymbolsInSidebarOrder)
{
    struct Row {
        std::string raw;
        std::string title;
        std::string symbol;
    };
    const Row rows[] = {
        { "print", "Print", "printer" },
        { "printer", "Printer", "dot.radiowaves.left.and.right" },
        { "settings", "Settings", "slider.horizontal.3" },
    };
    // Comparing sizes first catches a case added or removed, which the loop over the rows alone
    // would miss.
    ASSERT_EQ(Pane::allCases.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Pane pane = Pane::allCases[i];
        EXPECT_EQ(pane.rawValue(), rows[i].raw);
        EXPECT_EQ(pane.id(), rows[i].raw);
        EXPECT_EQ(pane.title(), rows[i].title);
        EXPECT_EQ(pane.symbol(), rows[i].symbol);
        EXPECT_EQ(Pane::fromRawValue(rows[i].raw), pane);
    }
}

TEST(PaneTest, AnyOtherTextGivesNoPane)
{
    // Matching is exact: a different case, a trailing space or extra characters all give nullopt,
    // as does the empty string.
    for (const char* raw : { "", "Print", "print ", "settings2", "sidebar" })
        EXPECT_EQ(Pane::fromRawValue(raw), std::nullopt) << raw;
}

} // namespace
} // namespace dotwren::test
