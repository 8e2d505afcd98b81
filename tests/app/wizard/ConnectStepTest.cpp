/*
 * Tests the wizard's connect step in two ways. Its pure helpers give the height of the
 * found-printer list and the proximity text of each device. Its view is hosted in a wizard and
 * driven through the model. The fixture builds the hosted wizard when it is constructed, before
 * SetUp puts the model on the connect step, so every view test relies on the view following model
 * changes. The view tests cover a long scrolling list with elided names, a paragraph that depends
 * on the profile and the count, selection bound both ways, and a profile picker that is disabled
 * while busy.
 */
#include "app/wizard/steps/ConnectStep.h"
#include "app/kit/ElidedLabel.h"
#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WizardStaging.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

TEST(ConnectStepTest, FoundListHeightGrowsToFourRows)
{
    // Rows are 36 apart after a 48-pixel first row, so two give 48 + 36 = 84 and three give 120.
    // Four would give 156, but the height stops at 130 from four onward.
    const std::pair<std::size_t, int> cases[]
        = { { 1, 48 }, { 2, 84 }, { 3, 120 }, { 4, 130 }, { 5, 130 }, { 50, 130 } };
    for (const auto& [count, height] : cases)
        EXPECT_EQ(ConnectStep::listHeight(count), height) << count;
}

TEST(ConnectStepTest, OnlyTheFirstOfSeveralUnpairedPrintersIsClosest)
{
    const NearbyDevice near = test::nearbyPrinter("ITPP130B-5C2E", -50);
    const NearbyDevice paired = test::nearbyPrinter("PM-241-BT_7D1A", 0, true);
    struct Case {
        NearbyDevice device;
        std::size_t index;
        std::size_t count;
        QString text;
    };
    // The closest suffix appears only on index 0 and only when more than one device is listed. A
    // paired device shows its paired text with no suffix, even at index 0.
    const Case cases[] = {
        { near, 0, 1, "Very close" },
        { near, 0, 2, "Very close · closest" },
        { near, 1, 2, "Very close" },
        { test::nearbyPrinter("ITPP130B-A1B2", -90), 0, 5, "Far, move closer · closest" },
        { paired, 0, 2, "Paired with your computer" },
        { paired, 1, 2, "Paired with your computer" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectStep::proximity(c.device, c.index, c.count), c.text) << c.index << " of " << c.count;
}

class ConnectStepViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::useLook(test::Look::light);
        test::prepareDemoModel(model);
        model.setStep(WizardStep::connect);
    }

    QListWidget* list() { return hosted.view->stepView()->findChild<QListWidget*>("foundList"); }
    QComboBox* picker() { return hosted.view->stepView()->findChild<QComboBox*>("printerModel"); }
    // Collects the text of every word-wrapped label visible within the view, which is how the view
    // tests tell paragraphs from single-line labels.
    QStringList shownParagraphs()
    {
        QStringList texts;
        for (auto* label : hosted.view->stepView()->findChildren<QLabel*>())
            if (label->isVisibleTo(hosted.view) && label->wordWrap())
                texts << label->text();
        return texts;
    }

    WizardModel model;
    // Default member initialisers run when the fixture is constructed, so this wizard exists
    // before SetUp changes the model.
    test::HostedWizard hosted { model };
};

TEST_F(ConnectStepViewTest, FiftyPrintersScrollInsideTheListAndLongNamesAreShortened)
{
    auto devices = test::nearbyPrinters(50);
    // A 248-character name is far wider than the list, so its row must shorten it.
    devices[1].name = std::string(248, 'N');
    model.setConnect({ ConnectState::Found { devices } });
    test::saveScreenshot(hosted.window, "wizard", "connect-found-50", test::Look::light);
    EXPECT_EQ(hosted.window.width(), 560);
    EXPECT_EQ(list()->height(), 130);
    EXPECT_EQ(list()->count(), 50);
    EXPECT_GT(list()->verticalScrollBar()->maximum(), 0);
    auto* name = list()->itemWidget(list()->item(1))->findChild<ElidedLabel*>("name");
    EXPECT_TRUE(name->text().endsWith("…"));
    EXPECT_LT(name->width(), list()->viewport()->width());
}

TEST_F(ConnectStepViewTest, TheParagraphAboveTheListNeedsSeveralLowEnergyPrinters)
{
    struct Case {
        PrinterProfile profile;
        int count;
        bool paragraph;
    };
    // The hint appears for two munbyn printers but not for one, and not for two of the other
    // profile. The list height tracks the count each time.
    const Case cases[] = {
        { PrinterProfile::munbyn, 1, false },
        { PrinterProfile::munbyn, 2, true },
        { PrinterProfile::phomemo241, 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profile.rawValue() << " " << c.count);
        model.setProfile(c.profile);
        model.setConnect({ ConnectState::Found { test::nearbyPrinters(c.count) } });
        test::settle();
        const bool shown
            = shownParagraphs().contains("Not sure? Pick the closest one. You’ll print a test label in a moment.");
        EXPECT_EQ(shown, c.paragraph);
        EXPECT_EQ(list()->height(), ConnectStep::listHeight(c.count));
    }
}

TEST_F(ConnectStepViewTest, SelectionIsBoundBothWaysAndSurvivesOtherChanges)
{
    const auto devices = test::nearbyPrinters(3);
    model.setConnect({ ConnectState::Found { devices } });
    // The selection is set before the window is shown, so the list must pick it up as it is first
    // built.
    model.setSelected(devices[0].id);
    hosted.window.show();
    test::settle();
    QListWidget* shownList = list();
    // Without the focus the list shows the choice as its selection; it has no current row then.
    const auto selectedRow = [&] {
        const QList<QListWidgetItem*> selected = shownList->selectedItems();
        return selected.size() == 1 ? shownList->row(selected.front()) : -1;
    };
    EXPECT_EQ(selectedRow(), 0);

    // Making a row current in the list writes that device's id back to the model.
    shownList->setCurrentRow(2);
    EXPECT_EQ(model.selected(), devices[2].id);

    model.setSelected(devices[1].id);
    test::settle();
    EXPECT_EQ(selectedRow(), 1);

    // Unrelated changes, and the same devices found again, keep the list and where the user is in it.
    shownList->setFocus();
    // Neither the add state nor the same devices found again may rebuild the list. The same widget
    // keeps row 1 current and keeps the focus.
    model.setAdd({ AddState::Added {} });
    model.setConnect({ ConnectState::Found { devices } });
    test::settle();
    EXPECT_EQ(list(), shownList);
    EXPECT_EQ(shownList->currentRow(), 1);
    EXPECT_TRUE(shownList->hasFocus());

    // A selection no longer listed shows no highlight.
    model.setSelected(Uuid::random());
    // A random id matches no listed device, so nothing is highlighted.
    test::settle();
    EXPECT_TRUE(shownList->selectedItems().isEmpty());
}

TEST_F(ConnectStepViewTest, PickerIsDisabledWhileBusyAndSnapsBackWhenAChoiceIsRefused)
{
    hosted.window.show();
    test::settle();
    EXPECT_TRUE(picker()->isEnabled());
    EXPECT_EQ(picker()->count(), 3);
    EXPECT_EQ(picker()->currentText(), QString::fromStdString(PrinterProfile(PrinterProfile::munbyn).menuName()));

    model.setConnect({ ConnectState::Searching {} });
    test::settle();
    // Searching disables the picker.
    EXPECT_FALSE(picker()->isEnabled());

    // A print running elsewhere refuses the change; the picker must not keep showing the refused entry.
    model.setConnect({});
    // The shared status centre now reports a connection in progress, and refresh makes the view
    // read it.
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::connecting(); });
    test::settle();
    hosted.view->refresh();
    EXPECT_FALSE(picker()->isEnabled());
    picker()->setCurrentIndex(1);
    // The picker is disabled, so activated is emitted directly to reach the refusing path. The
    // profile stays munbyn and the picker returns to index 0.
    emit picker()->activated(1);
    EXPECT_EQ(model.profile(), PrinterProfile::munbyn);
    EXPECT_EQ(picker()->currentIndex(), 0);

    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::idle(); });
    test::settle();
    hosted.view->refresh();
    picker()->setCurrentIndex(2);
    emit picker()->activated(2);
    test::settle();
    // Once idle, choosing entry 2 takes effect, and the profile's experimental note is shown.
    EXPECT_EQ(model.profile(), PrinterProfile::phomemo520);
    EXPECT_EQ(picker()->currentIndex(), 2);
    EXPECT_TRUE(shownParagraphs().contains(
        "Experimental: print a test label to check compatibility. Pair this printer in your computer’s Bluetooth "
        "settings first."));
}

} // namespace
} // namespace dotwren
