/*
 * Tests CopiesStepper as a plain widget with no fixture. Its text shows the count with a singular
 * or plural word, and its accessible description adds "of each label". Stepping stops at 1 and 99,
 * and typed text is read as a count with or without the word.
 */
#include "app/window/batch/CopiesStepper.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(CopiesStepperTest, ShowsAndSpeaksTheCopiesOfEachLabel)
{
    const struct {
        int copies;
        QString text;
        QString spoken;
    } rows[] = {
        { 1, "1 copy", "1 copy of each label" },
        { 2, "2 copies", "2 copies of each label" },
        { 99, "99 copies", "99 copies of each label" },
    };
    CopiesStepper stepper;
    for (const auto& row : rows) {
        stepper.setValue(row.copies);
        EXPECT_EQ(stepper.text(), row.text);
        EXPECT_EQ(stepper.accessibleDescription(), row.spoken);
    }
}

TEST(CopiesStepperTest, StaysWithinOneToNinetyNine)
{
    CopiesStepper stepper;
    stepper.setValue(1);
    stepper.stepDown();
    EXPECT_EQ(stepper.value(), 1);
    stepper.setValue(99);
    stepper.stepUp();
    EXPECT_EQ(stepper.value(), 99);
}

TEST(CopiesStepperTest, TypedNumbersAreTakenWithOrWithoutTheWord)
{
    CopiesStepper stepper;
    // "3 copy" parses to 3, so only the leading number counts, whatever word follows it.
    for (const auto& [typed, copies] :
        std::vector<std::pair<QString, int>> { { "7", 7 }, { "12 copies", 12 }, { "3 copy", 3 } }) {
        stepper.findChild<QLineEdit*>()->setText(typed);
        // interpretText takes the line edit's text into the value, as when editing finishes.
        stepper.interpretText();
        EXPECT_EQ(stepper.value(), copies) << typed.toStdString();
    }
}

} // namespace
} // namespace dotwren
