/*
 * Drives the process's one setup assistant, WizardWindow::shared(), in its own window over the
 * simulated Bluetooth of SimBleTest, and checks what the window looks like and what each way of
 * leaving it records. The controller and its model outlive every test, so SetUp clears the
 * persisted setup flags and the model's options before each one. TearDown closes any window,
 * cancels a running search, syncs the job queue and settles the event loop before the base class
 * tears down. Each finished signal is counted as a request for the print window, and tests compare
 * that count with the settings each button leaves behind.
 */
#include "app/wizard/WizardWindow.h"
#include "app/wizard/WizardView.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/MainLoop.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimBleTest.h"
#include "tests/support/WizardStateText.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// The one assistant of the process, in its own window.
class WizardWindowTest : public test::SimBleTest {
protected:
    void SetUp() override
    {
        SimBleTest::SetUp();
        test::useLook(test::Look::light);
        // Both flags persist between tests and are asserted by them, so each test starts with them
        // cleared.
        Settings::setSetupFinished(false);
        Settings::setSetupDismissed(false);
        model().demo = false;
        model().setNotifyFailures(false);
        model().setOpenAtLogin(false);
        // MUNBYN keeps the window at the short 560 by 470 size that the welcome test expects.
        model().setProfile(PrinterProfile::munbyn);
        // The connection is kept so that TearDown can drop it; otherwise every earlier test's
        // lambda would keep counting into a destroyed fixture.
        printWindowRequest = QObject::connect(&controller(), &WizardWindow::finished, [this] { ++printWindowOpened; });
    }

    void TearDown() override
    {
        // A test that never showed the assistant leaves window() null.
        if (QWidget* window = controller().window())
            window->close();
        QObject::disconnect(printWindowRequest);
        // Set before the sync, so that a search left running by a test is told to stop before the
        // queue is synced.
        model().searchCancelled = true;
        jobQueue().sync([] {});
        test::settle();
        SimBleTest::TearDown();
    }

    static WizardWindow& controller() { return WizardWindow::shared(); }
    static WizardModel& model() { return controller().model(); }
    // Calls window() without a null check, so this helper is valid only while a window exists.
    static WizardView* view() { return controller().window()->findChild<WizardView*>(); }
    // Found by object name, so renaming the label breaks every heading check.
    static QString heading() { return view()->findChild<QLabel*>("heading")->text(); }

    static void click(const QString& text)
    {
        // Clicks the first footer button whose text matches. If none matches, FAIL records the
        // failure and returns from the helper without clicking anything.
        for (auto* button : view()->footerButtons())
            if (button->text() == text)
                return button->click();
        FAIL() << "no button " << text.toStdString();
    }

    int printWindowOpened = 0;
    QMetaObject::Connection printWindowRequest;
};

TEST_F(WizardWindowTest, OpensAsAFixedClosableWindowAndSetUpLaterDismissesIt)
{
    int statusRuns = 0;
    // Counts every StatusCenter notification. The count is zeroed before the click so that only
    // runs caused by leaving the window are counted.
    StatusCenter::shared().observe([&] { ++statusRuns; });
    controller().show(WizardStep::welcome);
    test::settle();
    QWidget* window = controller().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(controller().isOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Dotwren Setup");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Dotwren Setup");
    EXPECT_EQ(window->size(), QSize(560, 470));
    // Equal minimum and maximum sizes make the window fixed.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    test::saveScreenshot(*window, "wizard", "window-welcome", test::Look::light);

    statusRuns = 0;
    click("Set Up Later");
    test::settle();
    EXPECT_FALSE(controller().isOpen());
    EXPECT_TRUE(Settings::setupDismissed());
    // Set Up Later is expected to publish exactly one status change and not to request the print
    // window.
    EXPECT_EQ(statusRuns, 1);
    EXPECT_EQ(printWindowOpened, 0);
}

TEST_F(WizardWindowTest, DoneClosesWithoutDismissingAndOpensThePrintWindow)
{
    controller().show(WizardStep::done);
    test::settle();
    click("Done");
    test::settle();
    EXPECT_FALSE(controller().isOpen());
    EXPECT_TRUE(Settings::setupFinished());
    // Done marks setup as finished, not dismissed, and emits finished once.
    EXPECT_FALSE(Settings::setupDismissed());
    EXPECT_EQ(printWindowOpened, 1);
}

TEST_F(WizardWindowTest, DoneInTheDemonstrationStillCountsAsDismissed)
{
    model().demo = true;
    controller().show(WizardStep::done);
    test::settle();
    click("Done");
    test::settle();
    EXPECT_FALSE(controller().isOpen());
    // In the demonstration nothing was really set up, so Done records a dismissal instead of a
    // finish but still requests the print window.
    EXPECT_FALSE(Settings::setupFinished());
    EXPECT_TRUE(Settings::setupDismissed());
    EXPECT_EQ(printWindowOpened, 1);
}

TEST_F(WizardWindowTest, ReopensWhereItWasAndMovesToARequestedStep)
{
    model().demo = true;
    controller().show(WizardStep::labels);
    test::settle();
    controller().window()->close();
    test::settle();
    EXPECT_FALSE(controller().isOpen());

    // Without a step, show() reopens at the step the closed window was on, which is labels here.
    controller().show();
    test::settle();
    QWidget* window = controller().window();
    EXPECT_EQ(heading(), "Which labels are in your printer?");

    controller().show(WizardStep::add);
    test::settle();
    // While the window is open, asking for a step moves that same window instead of making a new
    // one.
    EXPECT_EQ(controller().window(), window);
    EXPECT_EQ(model().step(), WizardStep::add);
    EXPECT_EQ(heading(), "Add the printer to your computer");
}

TEST_F(WizardWindowTest, ThePhomemoModelsMakeTheWindowTaller)
{
    model().demo = true;
    controller().show(WizardStep::connect);
    test::settle();
    auto* picker = view()->findChild<QComboBox*>("printerModel");
    // Each pair is a picker index and the window height expected after choosing it: 1 and 2 give
    // 560, and going back to 0 gives 470.
    const std::pair<int, int> choices[] = { { 1, 560 }, { 2, 560 }, { 0, 470 } };
    for (const auto& [index, height] : choices) {
        picker->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, because Qt sends it only for user
        // choices, so the test emits it as a user's pick would.
        emit picker->activated(index);
        test::settle();
        EXPECT_EQ(controller().window()->size(), QSize(560, height)) << index;
    }

    // The same model shown anywhere else changes the window just the same, and a new window starts tall.
    model().selectProfile(PrinterProfile::phomemo241);
    // The profile is chosen through the model, not the picker. Closing and showing again then
    // checks that a new window starts at the taller size.
    controller().window()->close();
    controller().show();
    test::settle();
    EXPECT_EQ(controller().window()->size(), QSize(560, 560));
}

TEST_F(WizardWindowTest, ThePickerFollowsThePrintingSidesActivity)
{
    model().demo = true;
    controller().show(WizardStep::connect);
    test::settle();
    auto* picker = view()->findChild<QComboBox*>("printerModel");
    EXPECT_TRUE(picker->isEnabled());
    // A checking activity is expected to disable the picker, and going back to idle enables it
    // again.
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::checking(); });
    test::settle();
    EXPECT_FALSE(picker->isEnabled());
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.activity = Activity::idle(); });
    test::settle();
    EXPECT_TRUE(picker->isEnabled());
}

TEST_F(WizardWindowTest, ClosingDuringASearchStopsIt)
{
    // Nothing in reach, and the search's full length: it is still looking when the window closes.
    setTimeScale(1);
    controller().show(WizardStep::connect);
    test::settle();
    click("Find My Printer");
    test::settle();
    EXPECT_TRUE(std::holds_alternative<ConnectState::Searching>(model().connect().value));
    EXPECT_EQ(heading(), "Looking for your printer…");
    // Checked straight after close with no event processing, so closing itself must set the cancel
    // flag.
    controller().window()->close();
    EXPECT_TRUE(model().searchCancelled);
    // The search then winds down to Idle on the event loop. The final check requires the state to
    // equal a default-constructed ConnectState.
    EXPECT_TRUE(test::processUntil([] { return std::holds_alternative<ConnectState::Idle>(model().connect().value); }));
    jobQueue().sync([] {});
    test::settle();
    EXPECT_EQ(model().connect(), ConnectState {});
}

} // namespace
} // namespace dotwren
