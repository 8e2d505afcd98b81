#include "app/wizard/WizardView.h"
#include "core/settings/Settings.h"
#include "tests/support/AccessibleEvents.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TabStops.h"
#include "tests/support/WizardStaging.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dotwren::test {
namespace {

const WizardStaging& staging(const std::string& name)
{
    for (const auto& staging : wizardStagings())
        if (staging.name == name)
            return staging;
    throw std::runtime_error("no staging " + name);
}

// The assistant in a demonstration model: a pressed button does its part of the model's work, and the
// test does the rest, as the search or the print would.
class WizardFocusTest : public testing::Test {
protected:
    void stage(const std::string& name)
    {
        hosted.reset();
        prepareDemoModel(model);
        staging(name).stage(model);
        hosted = std::make_unique<HostedWizard>(model);
        hosted->window.show();
        hosted->window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&hosted->window));
        settle();
    }

    QPushButton* button(const QString& text) const
    {
        for (auto* button : hosted->view->footerButtons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    QLabel* heading() const { return hosted->view->findChild<QLabel*>("heading"); }

    WizardModel model;
    std::unique_ptr<HostedWizard> hosted;
};

// Space on a footer button that the change takes away: the keyboard and the screen reader go on from the
// new heading, or from the button that takes the pressed one's place.
TEST_F(WizardFocusTest, AFooterChangeNeverDropsTheFocus)
{
    struct Press {
        std::string staging;
        QString button;
        // The model as the pressed button's work leaves it.
        std::function<void(WizardModel&)> then;
        // The button that holds the focus afterwards; empty for the heading.
        QString focus;
        QString heading;
    };
    const auto connectTo = [](ConnectState state) { return [state](WizardModel& model) { model.setConnect(state); }; };
    const auto testTo = [](TestState state) { return [state](WizardModel& model) { model.setTest(state); }; };
    const auto nothing = [](WizardModel&) {};
    const Press presses[] = {
        { "connect-idle", "Find My Printer", connectTo({ ConnectState::Searching {} }), {},
            "Looking for your printer…" },
        { "connect-failed-not-found", "Try Again", connectTo({ ConnectState::Searching {} }), {},
            "Looking for your printer…" },
        { "connect-searching", "Stop", connectTo({}), {}, "Turn on your printer" },
        { "connect-found-2", "Search Again", connectTo({ ConnectState::Searching {} }), {},
            "Looking for your printer…" },
        { "add-idle", "Add Printer…", [](WizardModel& model) { model.setAdd({ AddState::Waiting {} }); }, {},
            "Add the printer to your computer" },
        { "test-idle", "Print Test Label", testTo({ TestState::Printing {} }), {}, "Printing a test label…" },
        { "test-ask", "Too Light", nothing, "Print Again", "How does it look?" },
        { "test-ask", "Nothing Came Out", nothing, {}, "Nothing came out?" },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.staging + " › " + press.button.toStdString());
        Settings::setDensity(8);
        stage(press.staging);
        QPushButton* pressed = button(press.button);
        ASSERT_NE(pressed, nullptr);
        pressed->setFocus(Qt::TabFocusReason);
        AccessibleEvents heard;
        QTest::keyClick(pressed, Qt::Key_Space);
        press.then(model);
        settle();
        EXPECT_EQ(heading()->text(), press.heading);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing holds the focus";
        const QString spoken = spokenAs(QAccessible::queryAccessibleInterface(focused));
        if (press.focus.isEmpty())
            EXPECT_EQ(focused, heading()) << spoken.toStdString();
        else
            EXPECT_EQ(focused, button(press.focus)) << spoken.toStdString();
        EXPECT_TRUE(heard.focusAnnounced(focused)) << spoken.toStdString();
    }
}

// The heading that holds the focus and changes, as when the test label is out, is read again; progress
// under the same heading is not news.
TEST_F(WizardFocusTest, AChangedHeadingThatHoldsTheFocusIsReadAgain)
{
    stage("test-printing");
    ASSERT_EQ(QApplication::focusWidget(), heading());
    AccessibleEvents heard;
    model.setTest({ TestState::Ask {} });
    settle();
    EXPECT_EQ(heading()->text(), "How does it look?");
    EXPECT_EQ(QApplication::focusWidget(), heading());
    EXPECT_TRUE(heard.focusAnnounced(heading()));

    model.setTest({ TestState::Printing { 0.3 } });
    settle();
    heard.clear();
    model.setTest({ TestState::Printing { 0.7 } });
    settle();
    EXPECT_FALSE(heard.focusAnnounced(heading()));
}

// Printers found while the heading has the focus: the heading is read again, and the list, which has no
// focus, neither tells of a row taking it nor has a row that claims it; Tab into it goes on from the
// chosen printer.
TEST_F(WizardFocusTest, FoundPrintersLeaveTheFocusOnTheHeading)
{
    stage("connect-searching");
    ASSERT_EQ(QApplication::focusWidget(), heading());
    AccessibleEvents heard;
    staging("connect-found-2").stage(model);
    settle();
    auto* list = hosted->view->findChild<QListWidget*>("foundList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), heading());
    EXPECT_TRUE(heard.focusAnnounced(heading()));
    for (const auto& focus : heard.of(QAccessible::Focus))
        EXPECT_NE(focus.object, list) << "row " << focus.child << ": " << focus.name.toStdString();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    for (int row = 0; row < rows->childCount(); ++row)
        EXPECT_FALSE(rows->child(row)->state().focused) << row;

    list->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(rows->child(0)->state().focused);
}

} // namespace
} // namespace dotwren::test
