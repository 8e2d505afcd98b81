/*
 * Tests the settings pane that the fixture builds over its app model and batch. The pane has a
 * label size picker, two switches, two quality sliders and a test-label button. SetUp makes a
 * fresh pane for each test. Each test drives a control as a user or assistive technology would,
 * then reads the result back from a new SettingsStore, the model or the batch. After a change made
 * on the batch or the model, the test calls settle() before it reads the pane, so the pane has
 * caught up.
 */
#include "app/window/SettingsPane.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/GroupedForm.h"
#include "app/window/form/QualitySlider.h"
#include "app/window/form/SwitchToggle.h"
#include "core/settings/Media.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/TabStops.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace dotwren::test {
namespace {

// The settings pane against the app model and the batch, reading what reaches the settings file.
class SettingsPaneTest : public PrintWindowTest {
protected:
    // The base SetUp must run first, because the pane constructor takes the fixture's model and
    // batch by reference.
    void SetUp() override
    {
        PrintWindowTest::SetUp();
        pane = new SettingsPane(*model, *batch);
        host(pane);
    }

    // A new SettingsStore on each call reads the value as it was stored, apart from whatever the
    // pane or the model holds.
    static std::optional<std::string> stored(const std::string& key) { return SettingsStore().string(key); }

    // Lists the picker's item texts in order, so a test can check that one row is present or gone.
    QStringList pickerEntries() const
    {
        QStringList entries;
        for (int index = 0; index < pane->sizePicker()->count(); ++index)
            entries << pane->sizePicker()->itemText(index);
        return entries;
    }

    SettingsPane* pane = nullptr;
};

// Searches labelMedia() in order for the key and returns its position, or -1 when no medium has
// that key. The tests pass this position to the picker as a row index, so they rely on media rows
// standing in the same order as labelMedia().
int mediaIndex(const std::string& key)
{
    const auto& media = labelMedia();
    for (std::size_t index = 0; index < media.size(); ++index)
        if (media[index].key == key)
            return static_cast<int>(index);
    return -1;
}

TEST_F(SettingsPaneTest, ThePickerShowsTheMatchingSizeOrACustomRow)
{
    const int mediaCount = static_cast<int>(labelMedia().size());
    // This is the display name of the medium keyed w283h425, which the first two rows expect to be
    // picked.
    const QString standard = QString::fromStdString(displayName(labelMedia()[mediaIndex("w283h425")]));
    // Each row gives a label size set on the batch, the text the picker should show, and how many
    // entries it should hold.
    const struct {
        LabelSize label;
        QString selected;
        int entries;
    } rows[] = {
        { { 100, 150 }, standard, mediaCount },
        { { 100.4, 150.4 }, standard, mediaCount },
        { { 100.5, 150 }, "100.50 × 150 mm", mediaCount + 1 },
        { { 62, 29 }, "62 × 29 mm", mediaCount + 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selected.toStdString());
        batch->setLabel(row.label);
        settle();
        EXPECT_EQ(pane->sizePicker()->currentText(), row.selected);
        EXPECT_EQ(pane->sizePicker()->count(), row.entries);
        // The custom row, when there is one, comes after every medium.
        EXPECT_EQ(pane->sizePicker()->currentIndex() == mediaCount, row.entries > mediaCount);
    }
}

// The test starts at a custom size so that the custom row exists. Choosing a medium must then set
// its exact size and remove that row.
TEST_F(SettingsPaneTest, ChoosingAnEntrySetsItsExactSizeAndDropsTheCustomRow)
{
    batch->setLabel({ 62, 29 });
    settle();
    const int index = mediaIndex("w288h432");
    ASSERT_GE(index, 0);
    // setCurrentIndex moves the selection but does not emit activated, because QComboBox emits
    // activated only for user choices. The test emits activated itself, as a user's choice would.
    pane->sizePicker()->setCurrentIndex(index);
    emit pane->sizePicker()->activated(index);
    settle();
    // The expected size comes from the medium's own record, not from the picker text.
    const LabelSize expected = labelMedia()[index].mm();
    EXPECT_EQ(batch->label(), expected);
    // The settings keep the size as text, to a hundredth of a millimetre.
    EXPECT_NEAR(Settings::label().w, expected.w, 0.01);
    EXPECT_NEAR(Settings::label().h, expected.h, 0.01);
    // The count falls back to the number of media, so the custom row has been removed.
    EXPECT_EQ(pane->sizePicker()->count(), static_cast<int>(labelMedia().size()));
    EXPECT_FALSE(pickerEntries().contains("62 × 29 mm"));

    // The custom row changes nothing.
    batch->setLabel({ 62, 29 });
    settle();
    // The custom row is the last entry, as the previous test checks.
    const int custom = pane->sizePicker()->count() - 1;
    emit pane->sizePicker()->activated(custom);
    settle();
    EXPECT_EQ(batch->label(), (LabelSize { 62, 29 }));
}

// Each switch click flips the toggle and stores "true" or "false" under its key. The model's trim
// follows the crop switch, but the batch's render options keep trim on.
TEST_F(SettingsPaneTest, SwitchesWriteThroughAndTheBatchAlwaysCrops)
{
    const struct {
        const char* key;
        SwitchToggle* toggle;
    } rows[] = { { "trim", pane->cropSwitch() }, { "dither", pane->photosSwitch() } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The state before the click is read first, because the expected string is its opposite. A
        // switch that starts checked must store "false".
        const bool before = row.toggle->isChecked();
        row.toggle->click();
        settle();
        EXPECT_EQ(stored(row.key), before ? "false" : "true");
        EXPECT_EQ(row.toggle->isChecked(), !before);
    }
    EXPECT_FALSE(model->trim());
    EXPECT_TRUE(batch->renderOptions().trim) << "files added here are always cropped";
    EXPECT_TRUE(batch->photos());
    EXPECT_TRUE(batch->renderOptions().dither);
}

// Halves go away from zero in both directions: 2.5 becomes 3 and -2.5 becomes -3, where rounding
// half to even would give 2 and -2. Values just under a half, such as 7.49 and -2.49, go toward
// zero, and 14.999 becomes 15.
TEST_F(SettingsPaneTest, RealValuesRoundHalvesAwayFromZero)
{
    const struct {
        double value;
        int rounded;
    } rows[] = { { 7.5, 8 }, { 7.49, 7 }, { 2.5, 3 }, { -2.5, -3 }, { -2.49, -2 }, { 0.5, 1 }, { 14.999, 15 } };
    for (const auto& row : rows)
        EXPECT_EQ(QualitySlider::rounded(row.value), row.rounded) << row.value;
}

// Darkness stores under "density" in the range 1–15, and speed stores under "speed" in the range
// 1–6. Both need their captions and a width between 140 and 220 pixels.
TEST_F(SettingsPaneTest, EachStepIsStoredAtOnceAndShownBesideTheTitle)
{
    const struct {
        QualitySlider* slider;
        const char* key;
        int minimum;
        int maximum;
        QString low;
        QString high;
    } rows[] = {
        { pane->darkness(), "density", 1, 15, "Lighter", "Darker" },
        { pane->speed(), "speed", 1, 6, "Slower", "Faster" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.slider->slider()->minimum(), row.minimum);
        EXPECT_EQ(row.slider->slider()->maximum(), row.maximum);
        EXPECT_EQ(row.slider->lowCaption()->text(), row.low);
        EXPECT_EQ(row.slider->highCaption()->text(), row.high);
        EXPECT_GE(row.slider->slider()->width(), 140);
        EXPECT_LE(row.slider->slider()->width(), 220);
        // No settle() happens between setValue and the reads, so the store write and the value
        // label update must both happen inside setValue.
        for (int value = row.minimum; value <= row.maximum; ++value) {
            row.slider->slider()->setValue(value);
            EXPECT_EQ(stored(row.key), std::to_string(value));
            EXPECT_EQ(row.slider->valueLabel()->text(), QString::number(value));
        }
        // A real value from assistive technology goes through the same rounding.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row.slider);
        ASSERT_TRUE(accessible && accessible->valueInterface());
        // The slider's accessible name is its row title.
        EXPECT_EQ(accessible->text(QAccessible::Name), row.slider->title());
        // 2.5 rounds away from zero to 3, the same as QualitySlider::rounded.
        accessible->valueInterface()->setCurrentValue(2.5);
        EXPECT_EQ(stored(row.key), "3");
    }
    // The value 3 written through assistive technology also reaches the model for both keys.
    EXPECT_EQ(model->density(), 3);
    EXPECT_EQ(model->speed(), 3);
}

// A stored density that is not a number must show the fallback that Settings::density() gives. One
// step from there must store a real number again.
TEST_F(SettingsPaneTest, ADensityThatIsNoNumberShowsTheFallbackAndMovingMendsIt)
{
    SettingsStore().setString("density", "dark");
    model->refreshSettings();
    settle();
    EXPECT_EQ(pane->darkness()->value(), Settings::density());
    // triggerAction moves the slider by one single step and emits its change signals, as a key
    // press would.
    pane->darkness()->slider()->triggerAction(QSlider::SliderSingleStepAdd);
    // Settings::density() is read again after the step, so here it returns the stepped value, not
    // the fallback. The store, the settings and the slider must all agree.
    EXPECT_EQ(stored("density"), std::to_string(Settings::density()));
    EXPECT_EQ(Settings::density(), pane->darkness()->value());
}

TEST_F(SettingsPaneTest, EverythingIsDisabledWhileAnythingRuns)
{
    const QList<QWidget*> controls { pane->sizePicker(), pane->cropSwitch(), pane->photosSwitch(),
        pane->darkness()->slider(), pane->speed()->slider(), pane->testLabelButton() };
    // The test covers each non-idle activity in turn. Each one must disable the whole form and
    // every control in it.
    for (const Activity& activity : { Activity::printing(1, 4, 0.2), Activity::preparing("Invoice"),
             Activity::connecting(), Activity::checking() }) {
        setActivity(activity);
        EXPECT_FALSE(pane->form()->isEnabled());
        for (QWidget* control : controls)
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        // A click that reaches a disabled button does nothing.
        pane->testLabelButton()->click();
        // The batch stays empty, so the disabled test-label button added nothing.
        EXPECT_TRUE(batch->files().empty());
    }
    // Going back to idle must enable every control again.
    setActivity(Activity::idle());
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
}

// The model starts on the settings pane, so the switch to the print pane can be seen.
TEST_F(SettingsPaneTest, TheTestLabelButtonAddsTheLabelAndSwitchesToPrint)
{
    model->setPane(Pane::settings);
    pane->testLabelButton()->click();
    EXPECT_EQ(model->pane(), Pane::print);
    ASSERT_EQ(batch->files().size(), 1u);
    EXPECT_EQ(batch->files()[0].name, "Test label");
    // Waiting for the render confirms that the added test label renders.
    ASSERT_TRUE(waitUntilRendered(*batch));
}

// Each tab stop is spoken as name, role and, for sliders, "value of minimum–maximum". Density 8
// and speed 4 set on the model appear as "8 of 1–15" and "4 of 1–6".
TEST_F(SettingsPaneTest, EveryTabStopIsANamedControlWithItsValue)
{
    model->setDensity(8);
    model->setSpeed(4);
    settle();
    EXPECT_EQ(spokenTabStops(pane),
        (QStringList { "Label size · combo box", "Crop white margins · check box", "Optimize for photos · check box",
            "Darkness · slider · 8 of 1–15", "Speed · slider · 4 of 1–6", "Prepare a Test Label · button" }));

    // The focused slider writes a real value through the row's rounding.
    QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(pane->speed()->slider());
    ASSERT_TRUE(speed && speed->valueInterface());
    // 4.5 rounds away from zero to 5. The value is both stored and shown beside the title.
    speed->valueInterface()->setCurrentValue(4.5);
    EXPECT_EQ(stored("speed"), "5");
    EXPECT_EQ(pane->speed()->valueLabel()->text(), "5");
}

// Every FormSection header must have the Heading role. The titles are compared in the order
// findChildren returns them.
TEST_F(SettingsPaneTest, SectionTitlesAreHeadingsAndSwitchesAreDescribedByTheirSubtitles)
{
    QStringList headings;
    for (const FormSection* section : pane->findChildren<FormSection*>()) {
        QAccessibleInterface* header = QAccessible::queryAccessibleInterface(section->header());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->role(), QAccessible::Heading);
        headings << header->text(QAccessible::Name);
    }
    EXPECT_EQ(headings, (QStringList { "Labels", "Page fitting", "Print quality" }));

    // A switch's accessible description is its subtitle. The test reads it through the accessible
    // interface, as a screen reader would.
    QStringList described;
    for (SwitchToggle* toggle : pane->findChildren<SwitchToggle*>())
        described << QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Description);
    EXPECT_EQ(described,
        (QStringList { "For prints from other apps. Files you add here are always cropped.",
            "Dot patterns for grayscale images" }));
}

} // namespace
} // namespace dotwren::test
