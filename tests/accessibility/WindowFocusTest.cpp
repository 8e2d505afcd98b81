/*
 * Checks, across the whole print window, that pressing a control by keyboard which rebuilds its
 * part of the window leaves the focus inside that part and that the screen reader hears where it
 * landed. It also checks that a rebuilt nearby-printer row keeps the focus on its printer, and
 * that only the focused object claims the focus. Each case opens the window on a pane, stages a
 * state, and presses through pressByKeyboard. It then waits with processUntil and idle for the job
 * queue and status center to settle before reading the focus widget. Between cases, and in
 * TearDown, the connection state, last error, batch and remembered printer are reset, so cases in
 * one test do not see each other's state.
 */
#include "app/window/DetailRoot.h"
#include "app/window/MainWindow.h"
#include "app/window/Notice.h"
#include "app/window/PrintPane.h"
#include "app/window/PrinterPane.h"
#include "app/window/batch/EmptyBatch.h"
#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/PrintBar.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/NearbyPrinterRow.h"
#include "app/window/sidebar/Sidebar.h"
#include "app/window/sidebar/SidebarRoot.h"
#include "app/window/sidebar/SidebarRow.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/StatusCenter.h"
#include "links/base/TimeScale.h"
#include "tests/support/AccessibleEvents.h"
#include "tests/support/MainLoop.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PaneQuery.h"
#include "tests/support/TabStops.h"
#include "tests/support/WizardStaging.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace dotwren::test {
namespace {

// The whole print window with the simulated printer in reach: a control pressed by keyboard whose press
// rebuilds its part of the window.
class WindowFocusTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A search lasts as long as it does for a person, so that its Stop is there to be pressed.
        setTimeScale(1);
    }

    void TearDown() override
    {
        // An empty connect state ends any search a case left running; the job queue is then
        // drained and idle awaited, so no queued work still reaches the window when the base
        // fixture tears it down.
        printer().setConnect({});
        jobQueue().sync([] {});
        idle();
        MainWindowFixture::TearDown();
    }

    // The model belongs to the shared wizard window and outlives each window opened here, which is
    // why every case and TearDown put its connect state back.
    static WizardModel& printer() { return WizardWindow::shared().model(); }

    // Keyboard focus and focus events go only to the active window, so the window is activated and
    // awaited before any press; a failed wait is recorded, but the window is still returned.
    QMainWindow& openActive(Pane pane)
    {
        QMainWindow& window = open(pane);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
        return window;
    }

    template <typename View> View* pane() const
    {
        // The detail root's pane is cast to the view asked for; qobject_cast yields null when a
        // different pane is shown.
        return qobject_cast<View*>(controller().window()->findChild<DetailRoot*>()->pane());
    }
    QWidget* sidebar() const { return controller().window()->findChild<SidebarRoot*>(); }

    // Waits until nothing runs any more: the press's work done, whatever it came to.
    static bool idle()
    {
        // Each round first waits on the job queue for the work queued so far, then asks the status
        // center whether anything is still busy; the result is processUntil's own.
        return processUntil([] {
            jobQueue().sync([] {});
            return !StatusCenter::shared().snapshot().busy();
        });
    }

    void rememberReachablePrinter()
    {
        // The device added to the simulated radio is remembered under the current profile, and
        // refresh() lets the window's model read the new setting.
        Settings::rememberPrinter(radio->addDevice(munbyn()), "ITPP130B-5C2E", Settings::profile());
        controller().model().refresh();
    }

    void addRenderedFile() { addRendered("Labels", 2); }
};

// The press as a person makes it: a key on the control; a menu's item chosen with the arrow keys and Return.
void pressByKeyboard(QWidget* control, Qt::Key key, const QString& menuItem)
{
    // The handler is scheduled before the key is pressed, because the press may open the menu in
    // an event loop of its own; the timer fires 200 ms later from within that loop.
    if (!menuItem.isEmpty())
        QTimer::singleShot(200, [menuItem] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "the menu did not open";
            // Down is pressed once per item until the wanted one is passed over, so the third item
            // takes three presses; the check after the loop confirms that the arrow keys really
            // made it the active action.
            for (QAction* item : menu->actions()) {
                QTest::keyClick(menu, Qt::Key_Down);
                if (item->text() == menuItem)
                    break;
            }
            ASSERT_EQ(menu->activeAction()->text(), menuItem);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    // The control is focused with a tab reason, as a keyboard user would reach it, and the focus
    // events are settled before the key arrives.
    control->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(control, key);
}

// For every control that changes its own part of the window: pressed by keyboard, it leaves something of
// the window focused, not the sidebar unless it was pressed there, and the screen reader is told what.
TEST_F(WindowFocusTest, APressThatRebuildsItsPartLeavesTheFocusInThePart)
{
    using Control = std::function<QWidget*()>;
    // One row of the table below: the pane to open, the state to stage, the control to press and,
    // for a menu, the item to choose.
    struct Press {
        std::string name;
        Pane pane;
        std::function<void()> stage;
        Control control;
        QString menuItem;
        // Where the focus is expected to be; none where the press's outcome may vary.
        Control successor;
        // Space by default; the sidebar case presses Down instead and expects the focus to stay in
        // the sidebar.
        Qt::Key key = Qt::Key_Space;
        bool inSidebar = false;
        // What the press's work comes to before the focus is looked at.
        std::function<bool()> done = [] { return true; };
    };
    const auto nothing = [] {};
    // The button is looked up by title only when the lookup is called, because the connection
    // section is rebuilt and a pointer taken earlier would point into the old one.
    const auto printerButton = [this](const QString& title) {
        return [this, title]() -> QWidget* { return buttonTitled(pane<PrinterPane>()->connectionSection(), title); };
    };
    // A printer out of reach: the search finds nothing and runs its whole time.
    const auto rememberedAway = [this] {
        rememberPrinter();
        controller().model().refresh();
    };
    const auto searching = [rememberedAway] {
        rememberedAway();
        printer().startSearch();
    };
    // The connect state is set straight to a failed search, so the pane shows Try Again without a
    // search having run.
    const auto failedSearch = [] { printer().setConnect({ ConnectState::Failed::of(UserError::bluetoothOff) }); };
    // A nearby device with its own name and signal strength is added and searched for; the wait
    // for the Found state ensures its row exists before the press.
    const auto found = [this] {
        radio->addDevice(munbyn("ITPP130B-77AA", -48));
        printer().startSearch();
        ASSERT_TRUE(
            processUntil([] { return std::holds_alternative<ConnectState::Found>(printer().connect().value); }));
    };
    const auto noticeOf = [this](UserError error) {
        return [this, error] {
            addRenderedFile();
            setLastError(error);
        };
    };
    const auto print = [this]() -> QWidget* { return pane<PrintPane>()->bar()->printButton(); };
    const auto grid = [this]() -> QWidget* { return pane<PrintPane>()->grid(); };

    // Cases with an empty successor only need the focus somewhere in the window, not in the
    // sidebar, because where it lands depends on how the press's work ends.
    const Press presses[] = {
        { "Check Connection", Pane::printer, [this] { rememberReachablePrinter(); }, printerButton("Check Connection"),
            {}, {} },
        { "Try Again after a job's error", Pane::printer,
            [this] {
                rememberReachablePrinter();
                setLastError(UserError::noResponse);
            },
            printerButton("Try Again"), {}, {} },
        { "Search Again", Pane::printer, rememberedAway, printerButton("Search Again"), {}, printerButton("Stop") },
        { "Find My Printer", Pane::printer, nothing, printerButton("Find My Printer"), {}, printerButton("Stop") },
        { "Stop", Pane::printer, searching, printerButton("Stop"), {}, printerButton("Search Again"), Qt::Key_Space,
            false, [] { return std::holds_alternative<ConnectState::Idle>(printer().connect().value); } },
        { "Try Again after a failed search", Pane::printer, failedSearch, printerButton("Try Again"), {},
            printerButton("Stop") },
        { "Use this printer", Pane::printer, found,
            [this]() -> QWidget* { return pane<PrinterPane>()->nearbySection()->findChild<NearbyPrinterRow*>(); }, {},
            {} },
        { "Print Self-Test", Pane::printer, [this] { rememberReachablePrinter(); },
            [this]() -> QWidget* { return pane<PrinterPane>()->rememberedRow()->findChild<QToolButton*>("more"); },
            "Print Self-Test", {} },
        { "the notice's Try Again", Pane::print, noticeOf(UserError::noResponse),
            [this]() -> QWidget* { return pane<PrintPane>()->notice()->actionButton(); }, {}, {} },
        { "the notice's Dismiss", Pane::print, noticeOf(UserError::noResponse),
            [this]() -> QWidget* { return pane<PrintPane>()->notice()->dismissButton(); }, {}, grid },
        { "Clear", Pane::print, [this] { addRenderedFile(); },
            []() -> QWidget* { return toolbarButton(MainWindow::clearItem); }, {},
            [this]() -> QWidget* { return pane<PrintPane>()->emptyBatch()->addFilesButton(); } },
        { "Prepare a Test Label in the empty batch", Pane::print, nothing,
            [this]() -> QWidget* { return pane<PrintPane>()->emptyBatch()->testLabelButton(); }, {}, grid },
        { "Prepare a Test Label in Settings", Pane::settings, nothing,
            [this]() -> QWidget* {
                return buttonTitled(controller().window()->findChild<DetailRoot*>()->pane(), "Prepare a Test Label");
            },
            {}, grid },
        { "Print", Pane::print,
            [this] {
                rememberReachablePrinter();
                addRenderedFile();
            },
            print, {}, {} },
        { "the sidebar's Printer", Pane::print, nothing,
            [this]() -> QWidget* { return sidebar()->findChild<Sidebar*>(); }, {}, {}, Qt::Key_Down, true },
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        QMainWindow& window = openActive(press.pane);
        press.stage();
        settle();
        QWidget* control = press.control();
        ASSERT_NE(control, nullptr);
        AccessibleEvents heard;
        pressByKeyboard(control, press.key, press.menuItem);
        settle();
        // Stop waits for the Idle state here; every other case's done is true at once.
        ASSERT_TRUE(processUntil(press.done));
        if (!press.successor) {
            // With no expected successor, the work must be finished before the focus is judged.
            ASSERT_TRUE(idle());
        }
        settle();

        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing holds the focus";
        // The spoken form of the focused widget goes with each failure, to show where the focus
        // went.
        const QString spoken = spokenAs(QAccessible::queryAccessibleInterface(focused));
        EXPECT_EQ(focused->window(), &window) << spoken.toStdString();
        EXPECT_EQ(sidebar()->isAncestorOf(focused), press.inSidebar) << spoken.toStdString();
        if (press.successor) {
            EXPECT_EQ(focused, press.successor()) << spoken.toStdString();
        }
        auto* list = qobject_cast<QAbstractItemView*>(focused);
        // For an item view, the focus event names the current row as its child, so the
        // announcement counts either for the widget itself or for that row; other widgets get -1.
        const int current = list ? list->currentIndex().row() : -1;
        if (qobject_cast<LabelGrid*>(focused)) {
            EXPECT_GE(current, 0) << "no current tile";
        }
        EXPECT_TRUE(heard.focusAnnounced(focused) || (current >= 0 && heard.focusAnnounced(focused, current)))
            << spoken.toStdString();

        // State the case staged is undone before the next case opens its window.
        printer().setConnect({});
        idle();
        setLastError(std::nullopt);
        batch->clear();
        Settings::setPrinterID(std::nullopt);
        Settings::setPrinterName(std::nullopt);
        closeWindow();
    }
}

// A found printer's row rebuilt with a new signal keeps the focus on that printer, not on the first row.
TEST_F(WindowFocusTest, ARebuiltNearbyRowKeepsTheFocusOnItsPrinter)
{
    openActive(Pane::printer);
    std::vector<NearbyDevice> devices = nearbyPrinters(3);
    printer().setConnect({ ConnectState::Found { devices } });
    settle();
    const auto rowOf = [this](const NearbyDevice& device) {
        for (auto* row : pane<PrinterPane>()->nearbySection()->findChildren<NearbyPrinterRow*>())
            if (row->accessibleName().startsWith(QString::fromStdString(device.name) + ","))
                return row;
        return static_cast<NearbyPrinterRow*>(nullptr);
    };
    ASSERT_NE(rowOf(devices[1]), nullptr);
    rowOf(devices[1])->setFocus(Qt::TabFocusReason);
    settle();
    // Lowering the signal by 30 changes the row's content, so the next Found state rebuilds the
    // rows; rowOf matches the accessible name by the device name and its comma.
    devices[1].rssi -= 30;
    AccessibleEvents heard;
    printer().setConnect({ ConnectState::Found { devices } });
    settle();
    NearbyPrinterRow* rebuilt = rowOf(devices[1]);
    ASSERT_NE(rebuilt, nullptr);
    // The widget that holds the focus must be the rebuilt row for the same device, not the row of
    // the first device.
    EXPECT_EQ(QApplication::focusWidget(), rebuilt)
        << spokenAs(QAccessible::queryAccessibleInterface(QApplication::focusWidget())).toStdString();
    EXPECT_TRUE(heard.focusAnnounced(rebuilt));
}

// The sidebar's row claims the focus only while the sidebar has it; the object that has it claims it.
TEST_F(WindowFocusTest, OnlyTheObjectWithTheFocusClaimsIt)
{
    openActive(Pane::print);
    auto* list = sidebar()->findChild<Sidebar*>();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    const auto focusedRows = [&] {
        QStringList claimed;
        for (int index = 0; index < rows->childCount(); ++index)
            if (rows->child(index)->state().focused)
                claimed << rows->child(index)->text(QAccessible::Name);
        return claimed;
    };
    list->setFocus(Qt::TabFocusReason);
    settle();
    // Focused by tab, the sidebar claims the focus only for its current row, Print; after Down it
    // claims the Printer row, whose name carries the row's status after a comma.
    EXPECT_EQ(focusedRows(), QStringList { "Print" });
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(focusedRows(), QStringList { "Printer, " + list->paneRow(Pane::printer)->status() });

    QWidget* control = pane<PrinterPane>()->profilePicker();
    control->setFocus(Qt::TabFocusReason);
    settle();
    // Once the profile picker has the focus, no sidebar row claims it, while the picker does.
    EXPECT_EQ(focusedRows(), QStringList {});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(control)->state().focused);
    list->setFocus(Qt::BacktabFocusReason);
    settle();
    // Back-tabbing into the sidebar keeps row 1 current, the printer pane shown, rather than
    // resetting it to the first row.
    EXPECT_EQ(list->currentRow(), 1) << "the keyboard goes on from the pane shown";
}

} // namespace
} // namespace dotwren::test
