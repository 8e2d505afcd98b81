/*
 * Tests the labels step in two ways: the static matching of a label size to a media key, and a
 * hosted step view whose radio entries and size menu follow the model. The view fixture builds a
 * demo model on the labels step. After each change it settles the event loop, so the step can
 * redraw before its widgets are read back.
 */
#include "app/wizard/steps/LabelsStep.h"
#include "app/wizard/WizardView.h"
#include "core/settings/Settings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// A label matches an entry when both sides are within half a millimetre of it. For example, 99.8 ×
// 149.9 matches the 100 × 150 entry, but 102.1 is 0.5 from 101.6 and matches nothing. A size that
// matches nothing falls back to the first entry's key with other false, as 70 × 40 does. 57 × 32
// lies within 0.5 of 57.15 × 31.75 (2.25 × 1.25 in), so it takes that entry and counts as other.
TEST(LabelsStepTest, CurrentKeyMatchesWithinHalfAMillimetreElseTheFirstSize)
{
    struct Case {
        LabelSize label;
        std::string key;
        bool other;
    };
    const Case cases[] = {
        { { 100, 150 }, "w283h425", false },
        { { 99.8, 149.9 }, "w283h425", false },
        { { 101.6, 152.4 }, "w288h432", false },
        // 0.5 away is no longer a match, and nothing else fits either.
        { { 102.1, 152.4 }, "w283h425", false },
        { { 101.6, 151.8 }, "w283h425", false },
        { { 105, 148 }, "w298h420", false },
        { { 70, 40 }, "w283h425", false },
        { { 57, 32 }, "w162h90", true },
        { { 100, 100 }, "w283h283", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label.w << " × " << c.label.h);
        EXPECT_EQ(LabelsStep::currentKey(c.label), c.key);
        EXPECT_EQ(LabelsStep::isOther(c.label), c.other);
    }
    // The radio list shows three main entries, and every remaining entry of labelMedia belongs to
    // the others list.
    EXPECT_EQ(LabelsStep::main().size(), 3u);
    EXPECT_EQ(LabelsStep::others().size(), labelMedia().size() - 3);
}

class LabelsStepViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::useLook(test::Look::light);
        test::prepareDemoModel(model);
        model.setStep(WizardStep::labels);
    }

    // Sets the label on the model only and lets the step redraw, since the view reads the model
    // rather than the settings.
    void show(LabelSize label)
    {
        model.setLabel(label);
        test::settle();
    }
    // The cast holds only while the model stays on the labels step, which SetUp arranges.
    LabelsStep& step() { return *static_cast<LabelsStep*>(hosted.view->stepView()); }
    // Returns the text of the first ticked radio button, or an empty string when none is ticked.
    QString checkedEntry()
    {
        for (auto* radio : step().findChildren<QRadioButton*>())
            if (radio->isChecked())
                return radio->text();
        return {};
    }
    // The size menu is found by its object name, so renaming it in the step breaks these lookups.
    QComboBox* sizeMenu() { return step().findChild<QComboBox*>("size"); }

    // The model is declared before hosted so it is built first; hosted is given the model and must
    // not see it unconstructed.
    WizardModel model;
    test::HostedWizard hosted { model };
};

// A size matching no entry ticks the first entry, as 70 × 40 shows. The size menu is shown only
// when Another size is ticked, and then names the matched entry.
TEST_F(LabelsStepViewTest, RadioEntryAndSizeMenuFollowTheLabel)
{
    struct Case {
        LabelSize label;
        QString checked;
        QString menu;
    };
    const Case cases[] = {
        { { 100, 150 }, "100 × 150 mm  ·  most shipping labels in Europe", "" },
        { { 101.6, 152.4 }, "4 × 6 in  ·  most shipping labels in the US", "" },
        { { 105, 148 }, "105 × 148 mm (A6)", "" },
        { { 70, 40 }, "100 × 150 mm  ·  most shipping labels in Europe", "" },
        { { 57, 32 }, "Another size", "2.25 × 1.25 in" },
    };
    hosted.window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked.toStdString());
        show(c.label);
        EXPECT_EQ(checkedEntry(), c.checked);
        EXPECT_EQ(sizeMenu()->isVisible(), !c.menu.isEmpty());
        if (!c.menu.isEmpty()) {
            EXPECT_EQ(sizeMenu()->currentText(), c.menu);
        }
    }
}

// Settings hold 100 × 150 throughout; picking changes only the model, which the last check
// confirms.
TEST_F(LabelsStepViewTest, PickingSetsTheModelOnlyAndUnknownKeysChangeNothing)
{
    Settings::setLabel({ 100, 150 });
    hosted.window.show();
    show({ 100, 150 });
    for (auto* radio : step().findChildren<QRadioButton*>())
        if (radio->text() == "Another size")
            radio->click();
    test::settle();
    // Choosing Another size from a main entry moves the model to 100 × 100, and the size menu
    // appears with that entry selected.
    EXPECT_EQ(model.label(), (LabelSize { 100, 100 }));
    EXPECT_TRUE(sizeMenu()->isVisible());
    EXPECT_EQ(sizeMenu()->currentText(), "100 × 100 mm");
    EXPECT_EQ(sizeMenu()->parentWidget()->width(), 240);

    sizeMenu()->setCurrentIndex(sizeMenu()->findText("2.25 × 1.25 in"));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it by hand to act as a pick.
    emit sizeMenu()->activated(sizeMenu()->currentIndex());
    test::settle();
    EXPECT_NEAR(model.label().w, 57.15, 0.01);
    EXPECT_EQ(checkedEntry(), "Another size");

    step().pick("w288h432");
    EXPECT_NEAR(model.label().h, 152.4, 0.01);
    // An unknown key leaves the label as it was, still 152.4 mm high from the previous pick.
    step().pick("w1h1");
    EXPECT_NEAR(model.label().h, 152.4, 0.01);
    EXPECT_EQ(Settings::label(), (LabelSize { 100, 150 }));
}

} // namespace
} // namespace dotwren
