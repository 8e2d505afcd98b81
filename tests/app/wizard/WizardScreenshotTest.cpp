/*
 * Renders every staged state of the wizard in both the light and the dark look, saves a screenshot
 * of each, and checks it against a table keyed by staging name. Each state is checked for its
 * heading, its visible caption, its footer button row, texts that must appear, and a layout that
 * fits. Helpers find widgets by object name ("footer", "stepArea", "heading", "caption",
 * "details", "foundList") and encode the footer as a short string, so table rows stay readable.
 * Two contrast tests sample rendered pixels: unticked radio and check indicators in the dark look
 * against the light look, and the selected printer row's text against the brand highlight.
 */
#include "app/kit/ElidedLabel.h"
#include "app/models/Color.h"
#include "app/wizard/WizardView.h"
#include "app/wizard/WizardWindow.h"
#include "app/wizard/steps/Hint.h"
#include "app/wizard/steps/StepView.h"
#include "tests/support/Contrast.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace dotwren {
namespace {

// An empty caption stands for a hidden caption. For example, "Back | _ | Find My Printer *" reads
// as a Back button, then a spacer, then the default button.
struct Expected {
    QString heading;
    QString caption;
    // Left to right: "_" a spacer, " *" the default button, " !" the cancel button, "~" disabled.
    QString footer;
    // Texts that must show somewhere in the step.
    QStringList texts;
};

// A function-local static, built once on the first call; the test reads it with `at`, so a staging
// missing from the table throws and fails the test.
const std::map<std::string, Expected>& expectations()
{
    static const std::map<std::string, Expected> table = {
        { "welcome",
            { "Print labels from any app", "", "_ | Set Up Later ! | Get Started *",
                { "Dotwren turns your Bluetooth label printer", "Connect your printer over Bluetooth",
                    "Print a test label" } } },
        { "connect-idle",
            { "Turn on your printer", "Step 1 of 4", "Back | _ | Find My Printer *",
                { "Printer Model", "You don’t need to pair it",
                    "Bluetooth must be on. Dotwren finds the printer by itself." } } },
        { "connect-idle-phomemo",
            { "Turn on your printer", "Step 1 of 4", "Back | _ | Find My Printer *",
                { "Experimental: print a test label", "Open Bluetooth Settings…",
                    "Switch it on, pair it with your computer, then click Find My Printer." } } },
        { "connect-searching",
            { "Looking for your printer…", "Step 1 of 4", "Back | _ | Stop !",
                { "This usually takes a few seconds." } } },
        { "connect-found-1",
            { "Found your printer", "Step 1 of 4", "Back | _ | Search Again | Use This Printer *",
                { "ITPP130B-5C2E", "Very close" } } },
        { "connect-found-2",
            { "Which printer is yours?", "Step 1 of 4", "Back | _ | Search Again | Use This Printer *",
                { "Not sure? Pick the closest one.", "Very close · closest", "ITPP130B-A1B2" } } },
        { "connect-found-5",
            { "Which printer is yours?", "Step 1 of 4", "Back | _ | Search Again | Use This Printer *",
                { "Not sure? Pick the closest one.", "ITPP130B-E91A", "Far, move closer" } } },
        { "connect-connecting",
            { "Connecting…", "Step 1 of 4", "Back | _ | ~Use This Printer", { "Connecting to ITPP130B-5C2E…" } } },
        { "connect-connected",
            { "Your printer is connected", "Step 1 of 4", "Back | _ | Use Another Printer | Continue *",
                { "ITPP130B-5C2E is ready. Dotwren will connect to it whenever you print." } } },
        { "connect-connected-phomemo",
            { "Your printer is connected", "Step 1 of 4", "Back | _ | Use Another Printer | Continue *",
                { "Connected to PM-241-BT_7D1A. Continue to print a test label and check this experimental "
                  "profile." } } },
        { "connect-failed-not-found",
            { "Printer not found", "Step 1 of 4", "Back | _ | Try Again *",
                { "Check these, then try again:", "Is it on? The light should be lit.",
                    "Paired in Settings › Bluetooth? Remove it there." } } },
        { "connect-failed-bluetooth-off",
            { "Bluetooth is off", "Step 1 of 4", "Back | _ | Open Bluetooth Settings… | Try Again *",
                { "Turn on Bluetooth in Settings, then try again." } } },
        { "connect-failed-phomemo-pairing",
            { "Pair your Phomemo with this computer", "Step 1 of 4",
                "Back | _ | Open Bluetooth Settings… | Try Again *",
                { "Pair it in Settings › Bluetooth, then search again." } } },
        { "labels-100x150",
            { "Which labels are in your printer?", "Step 2 of 4", "Back | _ | Continue *",
                { "100 × 150 mm  ·  most shipping labels in Europe", "4 × 6 in  ·  most shipping labels in the US",
                    "Another size" } } },
        { "labels-4x6in", { "Which labels are in your printer?", "Step 2 of 4", "Back | _ | Continue *", {} } },
        { "labels-a6", { "Which labels are in your printer?", "Step 2 of 4", "Back | _ | Continue *", {} } },
        { "labels-57x32", { "Which labels are in your printer?", "Step 2 of 4", "Back | _ | Continue *", { "Size" } } },
        { "labels-70x40", { "Which labels are in your printer?", "Step 2 of 4", "Back | _ | Continue *", {} } },
        { "add-idle",
            { "Add the printer to your computer", "Step 3 of 4", "Back | _ | Add Printer… *",
                { "This puts “MUNBYN ITPP130B (Bluetooth)” in the print dialog of every app." } } },
        { "add-waiting",
            { "Add the printer to your computer", "Step 3 of 4", "~Back | _ | ~Add Printer…",
                { "Waiting for your password…" } } },
        { "add-added",
            { "Added to your computer", "Step 3 of 4", "Back | _ | Continue *",
                { "You’ll find “MUNBYN ITPP130B (Bluetooth)” in every print dialog." } } },
        { "add-cancelled",
            { "The printer wasn’t added", "Step 3 of 4", "Back | _ | Skip | Try Again *",
                { "Adding a printer needs your computer password." } } },
        { "add-failed",
            { "The printer couldn’t be added", "Step 3 of 4", "Back | _ | Skip | Try Again *",
                { "The system didn’t accept it.", "Details" } } },
        { "test-idle",
            { "Print a test label", "Step 4 of 4", "Back | _ | Skip | Print Test Label *",
                { "You’ll get one label to check that it’s sharp and the right way up." } } },
        { "test-printing",
            { "Printing a test label…", "Step 4 of 4", "~Back | _ | ~Print Test Label",
                { "Keep the printer on until the label is out." } } },
        { "test-ask",
            { "How does it look?", "Step 4 of 4", "Back | _ | Nothing Came Out | Too Light | Too Dark | Looks Good *",
                { "Compare it with this preview.", "Pale or patchy? Choose Too Light." } } },
        { "test-ask-no-preview",
            { "How does it look?", "Step 4 of 4", "Back | _ | Nothing Came Out | Too Light | Too Dark | Looks Good *",
                { "Compare it with this preview." } } },
        { "test-adjusted",
            { "How does it look?", "Step 4 of 4", "Back | _ | Skip | Print Again *",
                { "Darkness set to 9. Print again to check." } } },
        { "test-nothing",
            { "Nothing came out?", "Step 4 of 4", "Back | _ | Skip | Print Again *",
                { "Are labels loaded, and is the cover closed?", "Is the printer on, with the light lit?",
                    "Still nothing? Print the printer’s own self-test from Dotwren › Printer." } } },
        { "test-failed",
            { "The printer didn’t respond", "Step 4 of 4", "Back | _ | Skip | Print Again *",
                { "Turn the printer off and on again, then try again." } } },
        { "done",
            { "You’re all set", "", "_ | Done *",
                { "Print from any app with Ctrl+P and choose “MUNBYN ITPP130B (Bluetooth)”.",
                    "Open Dotwren at login (needed to print)", "Tell me when a label can’t print" } } },
    };
    // Only the caption is empty in the welcome and done rows, which matches their hidden step
    // caption.
    return table;
}

// Walks the footer layout items in order and writes "_" for every item that is not a push button.
// A button gets a "~" prefix when disabled, a " *" suffix when it is the view's default button and
// " !" when it is the cancel button. For example, disabled Back, a spacer and a disabled Add
// button give "~Back | _ | ~Add Printer…".
QString footerText(const WizardView& view)
{
    QStringList parts;
    // Expects a child widget named "footer" that has a layout; the lookup result is used
    // unchecked.
    QLayout* row = view.findChild<QWidget*>("footer")->layout();
    for (int index = 0; index < row->count(); ++index) {
        auto* button = qobject_cast<QPushButton*>(row->itemAt(index)->widget());
        if (!button) {
            parts << "_";
            continue;
        }
        QString part = (button->isEnabled() ? "" : "~") + button->text();
        if (button == view.defaultButton())
            part += " *";
        if (button == view.cancelButton())
            part += " !";
        parts << part;
    }
    return parts.join(" | ");
}

// Every text the step shows to a sighted user.
QStringList shownTexts(const QWidget& step)
{
    QStringList texts;
    // isVisibleTo judges visibility relative to the step rather than the screen. Elided labels
    // report their full text, so a shortened display still matches the expected texts.
    for (const auto* label : step.findChildren<QLabel*>())
        if (label->isVisibleTo(&step))
            texts << (dynamic_cast<const ElidedLabel*>(label) ? static_cast<const ElidedLabel*>(label)->fullText()
                                                              : label->text());
    // Button captions count as shown texts too, which is how "Another size" and the login check
    // box text are found.
    for (const auto* button : step.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&step))
            texts << button->text();
    return texts;
}

// Content inside a scroll area may legitimately extend past the visible area, so expectFits skips
// it.
bool insideScrollArea(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (parent->inherits("QAbstractScrollArea"))
            return true;
    return false;
}

// Nothing of the step may lie outside the step area or be cut short.
void expectFits(const WizardView& view)
{
    const QWidget* area = view.findChild<QWidget*>("stepArea");
    // The allowed area is the step area inset by 32 px left and right and 20 px at the top, with
    // no bottom inset.
    const QRect inner = area->rect().adjusted(32, 20, -32, 0);
    for (const auto* widget : view.stepView()->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&view) || insideScrollArea(widget))
            continue;
        // The widget's rectangle is mapped into step-area coordinates so it can be compared with
        // the inset rectangle.
        const QRect placed(widget->mapTo(area, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(inner.contains(placed)) << widget->metaObject()->className() << " at " << placed.y() << "+"
                                            << placed.height() << ", step area ends at " << inner.bottom();
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap()) {
            // A word-wrapped label must be exactly as tall as its text needs at its current width;
            // otherwise lines are cut off or padded.
            EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}

class WizardScreenshotTest : public testing::TestWithParam<test::Look> { };

TEST_P(WizardScreenshotTest, EveryStateShowsWhatItMust)
{
    const test::Look look = GetParam();
    test::useLook(look);
    // Each staging gets a fresh model and hosted window, so no state carries over from one staging
    // to the next.
    for (const auto& staging : test::wizardStagings()) {
        SCOPED_TRACE(staging.name);
        const Expected& expected = expectations().at(staging.name);
        WizardModel model;
        test::prepareDemoModel(model);
        staging.stage(model);
        test::HostedWizard hosted(model);
        QWidget& window = hosted.window;
        WizardView* view = hosted.view;
        // The failed add is photographed twice: first with the details collapsed, then expanded by
        // clicking the disclosure, so the later checks see the expanded view.
        if (staging.name == "add-failed") {
            test::saveScreenshot(window, "wizard", "add-failed-details-closed", look);
            EXPECT_FALSE(view->findChild<QPlainTextEdit*>("details")->isVisible());
            view->findChild<QToolButton*>("detailsDisclosure")->click();
        }
        const QImage image = test::saveScreenshot(window, "wizard", QString::fromStdString(staging.name), look);

        // Width is fixed at 560 px; height depends on the model's printer profile.
        EXPECT_EQ(image.size(), QSize(560, WizardWindow::heightFor(model.profile())));
        EXPECT_EQ(view->findChild<QLabel*>("heading")->text(), expected.heading);
        const auto* caption = view->findChild<QLabel*>("caption");
        // A hidden caption compares as an empty string, which matches the empty caption in the
        // table.
        EXPECT_EQ(caption->isVisible() ? caption->text() : QString(), expected.caption);
        EXPECT_EQ(footerText(*view), expected.footer);
        const QStringList texts = shownTexts(*view->stepView());
        for (const auto& text : expected.texts)
            EXPECT_FALSE(texts.filter(text).isEmpty())
                << text.toStdString() << " not in " << texts.join(" / ").toStdString();
        expectFits(*view);
    }
}

const test::WizardStaging& stagingNamed(const std::string& name)
{
    for (const auto& staging : test::wizardStagings())
        if (staging.name == name)
            return staging;
    // An unknown staging name throws std::invalid_argument.
    throw std::invalid_argument(name);
}

// How far the indicator of an unticked choice stands out from the window behind it: its most distinct
// pixel, which is its ring or its fill.
double indicatorContrast(QAbstractButton& button, QStyle::SubElement indicator)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    // The indicator rectangle comes from the button's own style, in the button's coordinates,
    // which are also the coordinates of the grabbed image.
    const QRect area = button.style()->subElementRect(indicator, &option, &button);
    const QImage image = button.grab().toImage();
    const QColor behind = button.parentWidget()->palette().color(QPalette::Window);
    // Starts at 1, the lowest possible contrast ratio (two identical colours). Every pixel of the
    // indicator is compared with the parent's window colour, and the largest ratio wins.
    double most = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, test::contrastRatio(image.pixelColor(x, y), behind));
    return most;
}

// Each unticked radio button and check box of the step, by its text, with how plainly it shows.
std::map<QString, double> untickedIndicators(const std::string& staging, QStyle::SubElement indicator, test::Look look)
{
    WizardModel model;
    test::prepareDemoModel(model);
    stagingNamed(staging).stage(model);
    test::HostedWizard hosted(model);
    test::saveScreenshot(hosted.window, "wizard", QString::fromStdString(staging), look);
    std::map<QString, double> shown;
    // Check boxes are unticked first so that every check box is measured. Radio buttons keep their
    // state, so the ticked one is left out. Results are keyed by button text.
    for (QAbstractButton* button : hosted.view->stepView()->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(button))
            button->setChecked(false);
        if ((qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) && !button->isChecked())
            shown[button->text()] = indicatorContrast(*button, indicator);
    }
    return shown;
}

// Fusion draws an unticked choice on a dark window as a black disc without a ring (1.2:1); the dark look
// must show each as plainly as Fusion's light look does.
TEST(WizardLookTest, UntickedChoicesShowInTheDarkAsPlainlyAsInTheLight)
{
    const struct {
        std::string staging;
        QStyle::SubElement indicator;
    } choices[] = {
        { "labels-100x150", QStyle::SE_RadioButtonIndicator },
        { "done", QStyle::SE_CheckBoxIndicator },
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.staging);
        // The look is switched before each measurement, so the light and dark maps come from
        // separately built wizards.
        test::useLook(test::Look::light);
        const std::map<QString, double> light = untickedIndicators(choice.staging, choice.indicator, test::Look::light);
        test::useLook(test::Look::dark);
        const std::map<QString, double> dark = untickedIndicators(choice.staging, choice.indicator, test::Look::dark);
        // Both looks must list the same buttons. Each light indicator must reach 1.6:1, and the
        // dark look may not fall below the light value for the same text.
        ASSERT_FALSE(light.empty());
        ASSERT_EQ(dark.size(), light.size());
        for (const auto& [text, contrast] : light) {
            EXPECT_GE(contrast, 1.6) << text.toStdString();
            EXPECT_GE(dark.at(text), contrast) << text.toStdString();
        }
    }
}

TEST_P(WizardScreenshotTest, TheSelectedPrinterReadsOnTheBrandColour)
{
    const test::Look look = GetParam();
    test::useLook(look);
    WizardModel model;
    test::prepareDemoModel(model);
    stagingNamed("connect-found-2").stage(model);
    test::HostedWizard hosted(model);
    test::saveScreenshot(hosted.window, "wizard", "connect-found-2", look);
    auto* list = hosted.view->stepView()->findChild<QListWidget*>("foundList");
    ASSERT_NE(list, nullptr);
    // The staging is expected to preselect a row; its item widget carries the "name" and
    // "proximity" children that are checked below.
    ASSERT_FALSE(list->selectedItems().isEmpty());
    QWidget* row = list->itemWidget(list->selectedItems().first());
    // The list's highlight fill must equal the brand colour, so the contrast test measures against
    // the brand colour itself.
    const QColor fill = list->palette().color(QPalette::Highlight);
    EXPECT_EQ(fill, Color::brand(list->palette()));
    for (const char* part : { "name", "proximity" }) {
        auto* text = row->findChild<QWidget*>(part);
        ASSERT_NE(text, nullptr) << part;
        // Body text on its fill, as the accessibility guidelines ask.
        EXPECT_GE(test::contrastRatio(text->palette().color(text->foregroundRole()), fill), 4.5) << part;
    }
}

// The generator names each instance after its look, for example a light or a dark variant.
INSTANTIATE_TEST_SUITE_P(Looks, WizardScreenshotTest, testing::Values(test::Look::light, test::Look::dark),
    [](const auto& info) { return test::lookName(info.param).toStdString(); });

} // namespace
} // namespace dotwren
