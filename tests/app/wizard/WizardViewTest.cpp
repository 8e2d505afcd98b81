/*
 * Tests WizardView hosted in a window over one WizardModel, which named stagings put into each
 * step and state, against a simulated radio with one printer. Two tables drive it, one of footer
 * button clicks and one of Return, Enter and Escape presses. Each row stages, acts once and checks
 * the model, the window's visibility, the cancel flag and the finish count. It then drains any
 * search the action began so the next row starts clean. The other tests check accessibility: the
 * heading's role and name, where focus starts and the first Tab lands, focus returning to the
 * heading, and the spoken darkness.
 */
#include "app/wizard/WizardView.h"
#include "app/wizard/steps/StepView.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/AppMode.h"
#include "tests/support/MainLoop.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnnouncer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimBleTest.h"
#include "tests/support/TabStops.h"
#include "tests/support/WizardStaging.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace dotwren {
namespace {

// Looks a staging up by name in the shared list; an unknown name throws, so a mistyped row fails
// instead of staging nothing.
const test::WizardStaging& staging(const std::string& name)
{
    for (const auto& staging : test::wizardStagings())
        if (staging.name == name)
            return staging;
    throw std::runtime_error("no staging " + name);
}

// True when the model's connect state currently holds the given alternative, for example
// ConnectState::Searching.
template <typename Case> bool is(const WizardModel& model)
{
    return std::holds_alternative<Case>(model.connect().value);
}

// The footer's buttons act on the one model. Searches run against the simulated radio with one
// MUNBYN printer in reach.
class WizardViewTest : public test::SimBleTest {
protected:
    void SetUp() override
    {
        SimBleTest::SetUp();
        radio->addDevice(munbyn());
        test::useLook(test::Look::light);
    }

    // The staging is applied before the hosted window is built, so the view opens on that state.
    // onFinish is replaced on every call so it counts into this fixture. Waiting for the window to
    // become active lets later key clicks reach it.
    void stage(const std::string& name, bool demo)
    {
        model.demo = demo;
        staging(name).stage(model);
        model.onFinish = [this] { ++finished; };
        hosted = std::make_unique<test::HostedWizard>(model);
        hosted->window.show();
        hosted->window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&hosted->window));
        test::settle();
    }

    // Clicks the first footer button whose text matches exactly. A disabled match fails at once
    // rather than clicking nothing, and no match fails the row.
    void click(const QString& text)
    {
        for (auto* button : hosted->view->footerButtons())
            if (button->text() == text) {
                ASSERT_TRUE(button->isEnabled()) << text.toStdString();
                button->click();
                return;
            }
        FAIL() << "no button " << text.toStdString();
    }

    // Ends a search or connection that a button started, and takes in its results, before the next case.
    void drain()
    {
        // The flag is set before the queue sync so work that reads it can end before the sync
        // returns.
        model.searchCancelled = true;
        jobQueue().sync([] {});
        test::settle();
    }

    // One model serves every row of a test, so the loops reset the fields a row may have changed
    // before restaging it.
    WizardModel model;
    std::unique_ptr<test::HostedWizard> hosted;
    // Counts onFinish calls; the loops zero it for each row.
    int finished = 0;
};

// One row of the button table. The check gets the model, the hosting window and the finish count
// after the click.
struct Action {
    std::string staging;
    QString button;
    bool demo;
    std::function<void(const WizardModel&, const QWidget& window, int finished)> check;
};

TEST_F(WizardViewTest, EachFooterButtonDoesItsPart)
{
    // stepIs and testIs build a check from one expected value, keeping most rows to a single line.
    const auto stepIs = [](WizardStep step) {
        return [step](const WizardModel& model, const QWidget&, int) { EXPECT_EQ(model.step(), step); };
    };
    const auto searchStarted = [](const WizardModel& model, const QWidget&, int) {
        EXPECT_TRUE(is<ConnectState::Searching>(model));
        EXPECT_FALSE(model.searchCancelled);
    };
    const auto testIs = [](TestState state) {
        return [state](const WizardModel& model, const QWidget&, int) { EXPECT_EQ(model.test(), state); };
    };
    // The Too Light and Too Dark rows expect fixed Adjusted values, so the density is set once
    // before any row runs.
    Settings::setDensity(8);
    const Action actions[] = {
        { "welcome", "Get Started", true, stepIs(WizardStep::connect) },
        { "welcome", "Set Up Later", true,
            [](const WizardModel&, const QWidget& window, int) { EXPECT_FALSE(window.isVisible()); } },
        { "connect-idle", "Find My Printer", false, searchStarted },
        { "connect-found-2", "Search Again", false, searchStarted },
        { "connect-connected", "Use Another Printer", false, searchStarted },
        { "connect-failed-not-found", "Try Again", false, searchStarted },
        { "connect-failed-bluetooth-off", "Try Again", false, searchStarted },
        { "connect-searching", "Stop", true,
            [](const WizardModel& model, const QWidget&, int) { EXPECT_TRUE(model.searchCancelled); } },
        { "connect-searching", "Back", true,
            [](const WizardModel& model, const QWidget&, int) {
                EXPECT_TRUE(model.searchCancelled);
                EXPECT_EQ(model.step(), WizardStep::welcome);
            } },
        { "connect-found-2", "Use This Printer", true,
            [](const WizardModel& model, const QWidget&, int) {
                // Connecting carries the name of the printer the button chose from the staged
                // list.
                EXPECT_EQ(model.connect(), (ConnectState { ConnectState::Connecting { "ITPP130B-5C2E" } }));
            } },
        { "connect-connected", "Continue", true, stepIs(WizardStep::labels) },
        { "labels-57x32", "Continue", true,
            [](const WizardModel& model, const QWidget&, int) {
                EXPECT_EQ(Settings::label(), (LabelSize { 57, 32 }));
                EXPECT_EQ(model.step(), WizardStep::add);
            } },
        { "labels-57x32", "Back", true, stepIs(WizardStep::connect) },
        { "add-added", "Continue", true, stepIs(WizardStep::test) },
        { "add-cancelled", "Skip", true, stepIs(WizardStep::test) },
        { "add-failed", "Back", true, stepIs(WizardStep::labels) },
        { "test-idle", "Skip", true, stepIs(WizardStep::done) },
        { "test-failed", "Back", true, stepIs(WizardStep::add) },
        { "test-ask", "Nothing Came Out", true, testIs({ TestState::Nothing {} }) },
        { "test-ask", "Too Light", true, testIs({ TestState::Adjusted { 10 } }) },
        { "test-ask", "Too Dark", true, testIs({ TestState::Adjusted { 8 } }) },
        { "test-ask", "Looks Good", true, stepIs(WizardStep::done) },
        { "done", "Done", true, [](const WizardModel&, const QWidget&, int finished) { EXPECT_EQ(finished, 1); } },
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.staging + " › " + action.button.toStdString());
        // Connect state and cancel flag are reset before staging, so no row inherits the previous
        // row's search or connection.
        model.setConnect({});
        model.searchCancelled = false;
        stage(action.staging, action.demo);
        click(action.button);
        action.check(model, hosted->window, finished);
        // The drain comes after the check so a search the click started is still Searching when
        // checked, yet cannot touch the model while the next row is staged.
        drain();
        finished = 0;
    }
}

TEST_F(WizardViewTest, ReturnAndEscapePressTheDefaultAndCancelButtonsOnly)
{
    // One key press per row, with the step, window visibility, cancel flag and finish count
    // expected afterwards.
    struct Key {
        std::string staging;
        Qt::Key key;
        WizardStep step;
        bool open;
        bool cancelled;
        int finished;
    };
    // The table expects Escape to close the window only on welcome and to cancel only while
    // searching; elsewhere it leaves step and window as they were. Return and Enter act alike,
    // moving on only where the state allows it, and on done Return finishes once but leaves the
    // window open.
    const Key keys[] = {
        { "welcome", Qt::Key_Return, WizardStep::connect, true, false, 0 },
        { "welcome", Qt::Key_Enter, WizardStep::connect, true, false, 0 },
        { "welcome", Qt::Key_Escape, WizardStep::welcome, false, false, 0 },
        { "connect-searching", Qt::Key_Escape, WizardStep::connect, true, true, 0 },
        { "connect-searching", Qt::Key_Return, WizardStep::connect, true, false, 0 },
        { "connect-connecting", Qt::Key_Return, WizardStep::connect, true, false, 0 },
        { "connect-connected", Qt::Key_Return, WizardStep::labels, true, false, 0 },
        { "labels-100x150", Qt::Key_Escape, WizardStep::labels, true, false, 0 },
        { "labels-100x150", Qt::Key_Return, WizardStep::add, true, false, 0 },
        { "add-waiting", Qt::Key_Return, WizardStep::add, true, false, 0 },
        { "add-waiting", Qt::Key_Escape, WizardStep::add, true, false, 0 },
        { "test-printing", Qt::Key_Return, WizardStep::test, true, false, 0 },
        { "test-ask", Qt::Key_Return, WizardStep::done, true, false, 0 },
        { "done", Qt::Key_Return, WizardStep::done, true, false, 1 },
        { "done", Qt::Key_Escape, WizardStep::done, true, false, 0 },
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(testing::Message() << key.staging << " › " << QKeySequence(key.key).toString().toStdString());
        model.searchCancelled = false;
        finished = 0;
        stage(key.staging, true);
        // The key goes to the window, not to a button, so only the default or cancel button set by
        // the view can react.
        QTest::keyClick(&hosted->window, key.key);
        test::settle();
        EXPECT_EQ(model.step(), key.step);
        EXPECT_EQ(hosted->window.isVisible(), key.open);
        EXPECT_EQ(model.searchCancelled.load(), key.cancelled);
        EXPECT_EQ(finished, key.finished);
    }
}

TEST_F(WizardViewTest, HeadingIsAHeadingThatTakesTheScreenReaderOnEveryStep)
{
    stage("welcome", true);
    auto* heading = hosted->view->findChild<QLabel*>("heading");
    // The interface follows the same label, so after next() its name reports the new step's
    // heading text without a fresh query.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(heading);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Print labels from any app");
    model.next();
    test::settle();
    EXPECT_EQ(accessible->text(QAccessible::Name), "Turn on your printer");
}

TEST_F(WizardViewTest, EveryStepStartsOnItsHeadingAndTabGoesOnIntoTheStep)
{
    // Where the first Tab lands: the step's first control, or the footer when the step has none.
    const std::map<std::string, QString> firstStops {
        { "welcome", "Set Up Later · button" },
        { "connect-idle", "Printer Model · combo box" },
        { "connect-found-2", "Printer Model · combo box" },
        { "labels-100x150", "100 × 150 mm  ·  most shipping labels in Europe · radio button" },
        { "add-added", "Back · button" },
        { "test-ask", "Back · button" },
        { "done", "Open Dotwren at login (needed to print) · check box" },
    };
    for (const auto& staging : test::wizardStagings()) {
        SCOPED_TRACE(staging.name);
        stage(staging.name, true);
        auto* heading = hosted->view->findChild<QLabel*>("heading");
        EXPECT_EQ(QApplication::focusWidget(), heading);
        // The heading takes focus when a step opens but is kept out of the Tab chain, so Tab from
        // it moves on into the step.
        EXPECT_FALSE(heading->focusPolicy() & Qt::TabFocus);
        // The step view's tab stops as a screen reader would speak them; the first one is where
        // Tab should land.
        const QStringList stepStops = test::spokenTabStops(hosted->view->stepView());
        if (staging.name.starts_with("connect-found")) {
            // A found staging must show the nearby printers list exactly once among the stops.
            EXPECT_TRUE(stepStops.filter(QRegularExpression("^Nearby printers · list")).size() == 1)
                << stepStops.join(", ").toStdString();
        }
        QTest::keyClick(&hosted->window, Qt::Key_Tab);
        const QString landed = test::spokenAs(QAccessible::queryAccessibleInterface(QApplication::focusWidget()));
        // A step without stops sends Tab to the footer, so it is only checked that focus stays
        // inside the view.
        if (!stepStops.isEmpty()) {
            EXPECT_EQ(landed, stepStops.first());
        } else {
            EXPECT_TRUE(hosted->view->isAncestorOf(QApplication::focusWidget())) << landed.toStdString();
        }
        if (const auto known = firstStops.find(staging.name); known != firstStops.end()) {
            EXPECT_EQ(landed.toStdString(), known->second.toStdString());
        }
        // Some stagings may start a search, so each one is drained before the next is staged.
        drain();
    }
}

TEST_F(WizardViewTest, AStepChangeMovesTheFocusToTheNewHeading)
{
    stage("welcome", true);
    // Tab first moves focus off the heading, so finding it back on the heading shows the step
    // change moved it there.
    QTest::keyClick(&hosted->window, Qt::Key_Tab);
    auto* heading = hosted->view->findChild<QLabel*>("heading");
    ASSERT_NE(QApplication::focusWidget(), heading);
    click("Get Started");
    test::settle();
    EXPECT_EQ(QApplication::focusWidget(), heading);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(heading)->state().focused);
    click("Back");
    test::settle();
    EXPECT_EQ(QApplication::focusWidget(), heading);
    EXPECT_EQ(heading->text(), "Print labels from any app");
}

// The darkness changes under the same heading: the screen reader hears what was set.
TEST_F(WizardViewTest, TooLightAndTooDarkAnnounceTheNewDarkness)
{
    // App mode and the recording announcer are set for this test and undone at its end. The
    // announcement comes through the event loop, so processUntil waits until something was spoken.
    setAppMode(true);
    auto speech = std::make_shared<test::RecordingAnnouncer>(true);
    Announcer::install(speech);
    Settings::setDensity(8);
    stage("test-ask", true);
    click("Too Dark");
    EXPECT_TRUE(test::processUntil([&] { return !speech->spoken().empty(); }));
    // With density 8 before the click, Too Dark is expected to announce 6.
    EXPECT_EQ(speech->spoken(), std::vector<std::string> { "Darkness set to 6. Print again to check." });
    Announcer::install(nullptr);
    setAppMode(false);
}

} // namespace
} // namespace dotwren
