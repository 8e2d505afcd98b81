/*
 * Hosts the wizard on its done step and checks its two checkboxes. Both must start ticked, and
 * clicking them clears the model's options without marking setup finished. A change made on the
 * model must reach the matching checkbox again.
 */
#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "core/settings/Settings.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(DoneStepTest, CheckboxesStartTickedAndChangeOnlyTheModel)
{
    test::useLook(test::Look::light);
    WizardModel model;
    model.setStep(WizardStep::done);
    test::HostedWizard hosted(model);
    hosted.window.show();
    test::settle();
    const auto boxes = hosted.view->stepView()->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->text(), "Open Dotwren at login (needed to print)");
    EXPECT_EQ(boxes[1]->text(), "Tell me when a label can’t print");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());

    boxes[0]->click();
    boxes[1]->click();
    EXPECT_FALSE(model.openAtLogin());
    EXPECT_FALSE(model.notifyFailures());
    // Ticking only changes the model, so the stored finished flag stays false until something else
    // writes it.
    EXPECT_FALSE(Settings::setupFinished());

    // Going the other way, a model change must redraw only the box it concerns, so the first box
    // keeps the cleared state its click gave it.
    model.setNotifyFailures(true);
    test::settle();
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[0]->isChecked());
}

} // namespace
} // namespace dotwren
