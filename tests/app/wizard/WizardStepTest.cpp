/*
 * Checks WizardStep as a small enumerated type. For each step it checks the raw value, the
 * optional step number, the case name and the round trip through fromRawValue. It then checks that
 * raw values outside the listed range give no step, and that the steps hash apart in an
 * unordered_set.
 */
#include "app/wizard/WizardStep.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace dotwren {
namespace {

TEST(WizardStepTest, RawValuesNumbersAndCaseNames)
{
    struct Row {
        WizardStep step;
        int raw;
        std::optional<int> number;
        std::string caseName;
    };
    const Row rows[] = {
        { WizardStep::welcome, 0, std::nullopt, "welcome" },
        { WizardStep::connect, 1, 1, "connect" },
        { WizardStep::labels, 2, 2, "labels" },
        { WizardStep::add, 3, 3, "add" },
        { WizardStep::test, 4, 4, "test" },
        { WizardStep::done, 5, std::nullopt, "done" },
    };
    // The size check is an ASSERT so a count mismatch stops the test before the indexed loop reads
    // allCases by row index.
    ASSERT_EQ(WizardStep::allCases().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(WizardStep::allCases()[i], row.step) << "allCases lists the steps in raw-value order";
        EXPECT_EQ(row.step.rawValue(), row.raw);
        EXPECT_EQ(WizardStep::fromRawValue(row.raw), row.step);
        EXPECT_EQ(row.step.number(), row.number) << row.caseName;
        EXPECT_EQ(row.step.caseName(), row.caseName);
    }
}

TEST(WizardStepTest, OtherNumbersAreNoStep)
{
    // -1 and 6 sit just outside the 0 to 5 range of the rows above, and 100 lies far outside it.
    for (const int raw : { -1, 6, 100 })
        EXPECT_FALSE(WizardStep::fromRawValue(raw)) << raw;
}

TEST(WizardStepTest, StepsHashApart)
{
    std::unordered_set<WizardStep> steps(WizardStep::allCases().begin(), WizardStep::allCases().end());
    // Inserting labels a second time must not grow the set, so the size stays six, one per
    // distinct step.
    steps.insert(WizardStep::labels);
    EXPECT_EQ(steps.size(), 6u);
}

} // namespace
} // namespace dotwren
