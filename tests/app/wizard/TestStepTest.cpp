/*
 * Tests the test-print step. The progress text is checked as a pure function. The progress bar is
 * checked in a hosted step as the model's printing progress changes. The preview widget is checked
 * by rendering it in the dark look and sampling pixels of the white label frame, its shadow and a
 * placed image.
 */
#include "app/wizard/steps/TestStep.h"
#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "app/wizard/steps/TestPreview.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QAccessible>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// The percentage is truncated, not rounded: 0.999 reads as 99 percent, and only 1.0 reaches 100.
TEST(TestStepTest, ProgressReadsAsWholePercent)
{
    const std::pair<double, QString> cases[]
        = { { 0, "0 percent" }, { 0.42, "42 percent" }, { 0.999, "99 percent" }, { 1.0, "100 percent" } };
    for (const auto& [progress, text] : cases)
        EXPECT_EQ(TestStep::percentText(progress), text) << progress;
}

TEST(TestStepTest, PrintingBarSpeaksItsProgress)
{
    test::useLook(test::Look::light);
    WizardModel model;
    test::prepareDemoModel(model);
    model.setStep(WizardStep::test);
    model.setTest({ TestState::Printing { 0 } });
    test::HostedWizard hosted(model);
    test::settle();
    auto* bar = hosted.view->stepView()->findChild<QProgressBar*>();
    model.setTest({ TestState::Printing { 0.42 } });
    test::settle();
    // A progress update must reuse the existing bar rather than rebuild the step, or screen
    // readers would lose their place. The bar's range is scaled by a thousand, so 0.42 becomes
    // 420.
    EXPECT_EQ(hosted.view->stepView()->findChild<QProgressBar*>(), bar);
    EXPECT_EQ(bar->accessibleName(), "Printing");
    EXPECT_EQ(bar->accessibleDescription(), "42 percent");
    EXPECT_EQ(bar->value(), 420);
}

TEST(TestStepTest, PreviewIsAWhiteFramedLabelWithOrWithoutAnImage)
{
    test::useLook(test::Look::dark);
    TestPreview preview;
    EXPECT_EQ(preview.accessibleName(), "Preview of the test label");
    QAccessibleInterface* image = QAccessible::queryAccessibleInterface(&preview);
    ASSERT_TRUE(image && image->imageInterface());
    EXPECT_EQ(image->role(), QAccessible::Graphic);
    EXPECT_EQ(image->imageInterface()->imageDescription(), "Preview of the test label");
    QImage label = test::saveScreenshot(preview, "wizard", "test-preview-empty", test::Look::dark);
    // With no image set, the frame is 114 × 170. Points three pixels inside its corners and at its
    // centre must be plain white.
    const QRect frame = preview.imageRect();
    EXPECT_EQ(frame.size(), QSize(114, 170));
    for (const QPoint point : { frame.center(), frame.topLeft() + QPoint(3, 3), frame.bottomRight() - QPoint(3, 3) })
        EXPECT_EQ(label.pixelColor(point), QColor(Qt::white)) << point.x() << "," << point.y();
    // The shadow falls below the frame, darker than the dark window.
    EXPECT_LT(label.pixelColor(frame.center().x(), frame.bottom() + 2).lightness(),
        preview.palette().color(QPalette::Window).lightness());

    // A wide label keeps its proportions: full width, centred top to bottom.
    QImage wide(800, 400, QImage::Format_Grayscale8);
    // An 800 × 400 image scaled to the 114-pixel width keeps its 2:1 ratio, giving 114 × 57,
    // centred on the empty frame's centre. It is filled with black, so its centre reads lightness
    // 0.
    wide.fill(0);
    preview.setImage(wide);
    label = test::saveScreenshot(preview, "wizard", "test-preview-wide", test::Look::dark);
    EXPECT_EQ(preview.imageRect().size(), QSize(114, 57));
    EXPECT_EQ(preview.imageRect().center().y(), frame.center().y());
    EXPECT_EQ(label.pixelColor(frame.center()).lightness(), 0);
    // Five pixels below the empty frame's top lies above the 57-pixel-high image, where the
    // label's white still shows.
    EXPECT_EQ(label.pixelColor(frame.center().x(), frame.top() + 5), QColor(Qt::white));
}

} // namespace
} // namespace dotwren
