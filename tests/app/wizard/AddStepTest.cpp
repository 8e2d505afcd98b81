#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(AddStepTest, DetailsOpenOnRequestScrollInsideTheFieldAndStayOpenThroughOtherChanges)
{
    test::useLook(test::Look::light);
    WizardModel model;
    test::prepareDemoModel(model);
    model.setStep(WizardStep::add);
    std::string output;
    for (int line = 0; output.size() < 100 * 1024; ++line)
        output += "lpadmin: line " + std::to_string(line) + " of a long complaint about the PPD file\n";
    model.setAdd({ AddState::Failed { output } });
    test::HostedWizard hosted(model);
    hosted.window.show();
    test::settle();
    auto* details = hosted.view->stepView()->findChild<QPlainTextEdit*>("details");
    auto* disclosure = hosted.view->stepView()->findChild<QToolButton*>("detailsDisclosure");
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(disclosure->text(), "Details");

    disclosure->click();
    test::settle();
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->toPlainText().toStdString(), output);
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(QFontInfo(details->font()).fixedPitch());
    EXPECT_GT(details->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(hosted.window.size(), QSize(560, 470));
    const int bottom = details->mapTo(&hosted.window, QPoint(0, details->height())).y();
    EXPECT_LE(bottom, hosted.view->findChild<QWidget*>("footer")->y());

    model.setConnect({ ConnectState::Searching {} });
    model.setAdd({ AddState::Failed { "lpadmin: Unable to copy PPD file." } });
    test::settle();
    EXPECT_EQ(hosted.view->stepView()->findChild<QPlainTextEdit*>("details"), details);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->toPlainText(), "lpadmin: Unable to copy PPD file.");
    test::saveScreenshot(hosted.window, "wizard", "add-failed-long-details", test::Look::light);
}

} // namespace
} // namespace dotwren
