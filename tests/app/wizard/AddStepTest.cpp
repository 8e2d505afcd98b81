/*
 * Renders the wizard's add step in a hosted window and checks its failure and queue text. A failed
 * add can reveal its command output in a read-only, monospaced details field, which scrolls inside
 * itself and survives later model changes. The step's first paragraph must name the queue for the
 * model's current printer profile and follow a profile change while the step stays open. The
 * failure explanation must wrap to the width offered, in every look.
 */
#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "core/base/UserError.h"
#include "jobs/system/Setup.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QFontInfo>
#include <QLabel>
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
    // Builds at least 100 KiB of numbered lines, enough that the field must scroll.
    for (int line = 0; output.size() < 100 * 1024; ++line)
        output += "lpadmin: line " + std::to_string(line) + " of a long complaint about the PPD file\n";
    model.setAdd({ AddState::Failed { output } });
    test::HostedWizard hosted(model);
    hosted.window.show();
    test::settle();
    auto* details = hosted.view->stepView()->findChild<QPlainTextEdit*>("details");
    auto* disclosure = hosted.view->stepView()->findChild<QToolButton*>("detailsDisclosure");
    // The details start closed, and the disclosure button is what opens them.
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(disclosure->text(), "Details");

    disclosure->click();
    test::settle();
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->toPlainText().toStdString(), output);
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(QFontInfo(details->font()).fixedPitch());
    // The text scrolls inside the field rather than enlarging the window, which keeps its 560 by
    // 470 size.
    EXPECT_GT(details->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(hosted.window.size(), QSize(560, 470));
    // The field's bottom edge, in window coordinates, must not reach into the footer.
    const int bottom = details->mapTo(&hosted.window, QPoint(0, details->height())).y();
    EXPECT_LE(bottom, hosted.view->findChild<QWidget*>("footer")->y());

    // A new connect state and a new failure text update the same field in place. It stays open and
    // shows the replacement output.
    model.setConnect({ ConnectState::Searching {} });
    model.setAdd({ AddState::Failed { "lpadmin: Unable to copy PPD file." } });
    test::settle();
    EXPECT_EQ(hosted.view->stepView()->findChild<QPlainTextEdit*>("details"), details);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->toPlainText(), "lpadmin: Unable to copy PPD file.");
    test::saveScreenshot(hosted.window, "wizard", "add-failed-long-details", test::Look::light);
}

// The empty name matches any label, and only direct children count, so this returns the step
// view's first own label, which is its first paragraph.
QLabel* firstParagraph(const test::HostedWizard& hosted)
{
    return hosted.view->stepView()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(AddStepTest, TheParagraphsNameTheQueueOfTheModelsPrinterAfterEveryChange)
{
    struct Row {
        WizardStep step;
        AddState add;
    };
    // The same queue check runs for a pending add, a finished add and the done step.
    const Row rows[] = {
        { WizardStep::add, {} },
        { WizardStep::add, { AddState::Added {} } },
        { WizardStep::done, {} },
    };
    const QString before = QString::fromStdString(Setup::queueTitle(PrinterProfile::munbyn));
    const QString after = QString::fromStdString(Setup::queueTitle(PrinterProfile::phomemo241));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step.caseName() + " " + std::to_string(row.add.value.index()));
        test::useLook(test::Look::light);
        WizardModel model;
        test::prepareDemoModel(model);
        model.setProfile(PrinterProfile::munbyn);
        model.setStep(row.step);
        model.setAdd(row.add);
        test::HostedWizard hosted(model);
        hosted.window.show();
        test::settle();
        ASSERT_TRUE(firstParagraph(hosted));
        EXPECT_TRUE(firstParagraph(hosted)->text().contains(before)) << firstParagraph(hosted)->text().toStdString();

        // As the Printer pane changes it while the step stays open.
        model.selectProfile(PrinterProfile::phomemo241);
        // Each row builds a fresh model and window, so the profile change is the only change made
        // while the step is shown.
        test::settle();
        EXPECT_TRUE(firstParagraph(hosted)->text().contains(after)) << firstParagraph(hosted)->text().toStdString();
        EXPECT_FALSE(firstParagraph(hosted)->text().contains(before));
    }
}

TEST(AddStepTest, TheFailureExplanationWrapsToTheWidthOffered)
{
    // Each look gets a fresh model and hosted window, and a screenshot is saved before the checks.
    for (const test::Look look : test::looks) {
        test::useLook(look);
        WizardModel model;
        test::prepareDemoModel(model);
        model.setStep(WizardStep::add);
        model.setAdd({ AddState::Failed { "lpadmin: Unable to copy PPD file." } });
        test::HostedWizard hosted(model);
        test::saveScreenshot(hosted.window, "wizard", "add-failed", look);
        QLabel* explanation = firstParagraph(hosted);
        ASSERT_TRUE(explanation);
        EXPECT_EQ(explanation->text().toStdString(), UserError::printerNotAdded.message);
        // The label takes the full width of the step view, and its height is at least what word
        // wrap needs at that width.
        EXPECT_EQ(explanation->width(), hosted.view->stepView()->width());
        EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
        // Two lines at most at this width: never a word per line.
        EXPECT_LE(explanation->height(), 3 * explanation->fontMetrics().lineSpacing());
    }
}

} // namespace
} // namespace dotwren
