/*
 * Checks that Ctrl+O, Ctrl+P, Ctrl+Comma and Ctrl+Q reach the same calls from the assistant
 * window, from the open status menu and each of its submenus, and from the print window. SetUp
 * wires the real windows, then replaces the print window link's show and chooseFiles and the
 * termination handler with closures that append to calls. press clears calls, makes the target
 * active, sends the key, settles and returns what was recorded, so each expectation sees only that
 * one key's calls. TearDown empties the handlers before it closes every window.
 */
#include "app/kit/KeyEquivalents.h"

#include "app/kit/PrintWindowLink.h"
#include "app/kit/Termination.h"
#include "app/start/AppWiring.h"
#include "app/tray/MenuBarController.h"
#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "jobs/system/Setup.h"
#include "tests/support/MainLoop.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace dotwren::test {
namespace {

// One row of keyCalls: the key, and the text that the recording closures append when the key
// reaches its action.
struct PressedKey {
    QKeySequence key;
    QString call;
};

// The calls the status menu's items of the same keys make.
const PressedKey keyCalls[] = {
    { QKeySequence(Qt::CTRL | Qt::Key_O), "show last" },
    { QKeySequence(Qt::CTRL | Qt::Key_P), "choose files" },
    { QKeySequence(Qt::CTRL | Qt::Key_Comma), "show settings" },
    { QKeySequence(Qt::CTRL | Qt::Key_Q), "terminate" },
};

// The keys are pressed as a user does, into whichever of our windows is active; what they reach is
// recorded in place of the print window and the end of the process.
class KeyEquivalentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        useLook(Look::light);
        // Closing every window in TearDown, or closing a menu, must not end the application
        // between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        Setup::overrideInstalled(true);
        // Wired first: the stand-ins below replace the print window's link to the status menu.
        wireWindows();
        // A call without a pane records "show last", which is what Ctrl+O expects.
        printWindowLink().show = [this](std::optional<Pane> pane) {
            calls << "show " + QString::fromStdString(pane ? pane->rawValue() : "last");
        };
        printWindowLink().chooseFiles = [this] { calls << "choose files"; };
        setTerminationHandler([this] { calls << "terminate"; });
    }

    void TearDown() override
    {
        setTerminationHandler({});
        printWindowLink() = {};
        QApplication::closeAllWindows();
        settle();
    }

    // Presses the key while the window is the active one (a popup is active while it is open).
    QStringList press(QWidget& window, const QKeySequence& key)
    {
        calls.clear();
        if (window.windowType() != Qt::Popup) {
            window.activateWindow();
            // A window that never becomes active fails the test but still receives the key, so the
            // recorded calls show where the key went.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        QTest::keySequence(&window, key);
        settle();
        return calls;
    }

    QStringList calls;
};

TEST_F(KeyEquivalentsTest, TheAssistantTakesEveryKey)
{
    WizardWindow::shared().show();
    settle();
    QWidget& window = *WizardWindow::shared().window();
    // Each key records exactly its one call, so a key that reached two handlers or none fails.
    for (const PressedKey& row : keyCalls)
        EXPECT_EQ(press(window, row.key), QStringList { row.call }) << row.key.toString().toStdString();
}

TEST_F(KeyEquivalentsTest, TheOpenStatusMenuTakesEveryKeyAndCloses)
{
    MenuBarController tray(Options {});
    for (const PressedKey& row : keyCalls) {
        SCOPED_TRACE(row.key.toString().toStdString());
        tray.menu().popup(QPoint(40, 40));
        // The key is pressed only once the menu is the active popup; otherwise it would go to
        // whatever window was active before.
        ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == &tray.menu(); }));
        EXPECT_EQ(press(tray.menu(), row.key), QStringList { row.call });
        // Taking a key also closes the menu, so the next row opens it again.
        EXPECT_FALSE(tray.menu().isVisible());
    }
}

TEST_F(KeyEquivalentsTest, AnOpenSubmenuOfTheStatusMenuTakesEveryKeyAndClosesWithTheMenu)
{
    MenuBarController tray(Options {});
    tray.menu().popup(QPoint(40, 40));
    ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == &tray.menu(); }));
    QStringList titles;
    for (QMenu* submenu : tray.menu().findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        titles << submenu->title();
    tray.menu().close();
    EXPECT_TRUE(titles.contains("Help")) << titles.join(", ").toStdString();
    // The menu is expected to hold exactly two direct submenus, one titled "Help"; the loops below
    // run every key in each.
    ASSERT_EQ(titles.size(), 2) << titles.join(", ").toStdString();
    for (const QString& title : titles) {
        for (const PressedKey& row : keyCalls) {
            SCOPED_TRACE(title.toStdString() + " › " + row.key.toString().toStdString());
            tray.menu().popup(QPoint(40, 40));
            ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == &tray.menu(); }));
            QMenu* submenu = nullptr;
            // The submenu is looked up again on each pass after the menu reopens; if titles
            // repeat, the last match is used.
            for (QMenu* candidate : tray.menu().findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
                if (candidate->title() == title)
                    submenu = candidate;
            ASSERT_NE(submenu, nullptr);
            submenu->popup(QPoint(200, 40));
            ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == submenu; }));
            EXPECT_EQ(press(*submenu, row.key), QStringList { row.call });
            // A key taken by the submenu closes the whole menu chain, leaving no active popup.
            EXPECT_FALSE(tray.menu().isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}

// In the print window Ctrl+O stays the empty batch's "Add Files…": the window is open already.
TEST_F(KeyEquivalentsTest, ThePrintWindowTakesTheOtherKeysAndLeavesCtrlOToAddFiles)
{
    MainWindow& controller = MainWindow::shared();
    controller.show(Pane::print);
    settle();
    QMainWindow& window = *controller.window();
    for (const PressedKey& row : keyCalls) {
        if (row.key == QKeySequence(Qt::CTRL | Qt::Key_O))
            continue;
        EXPECT_EQ(press(window, row.key), QStringList { row.call }) << row.key.toString().toStdString();
    }
    // Ctrl+O records no call here; instead it opens the file panel, which is then rejected so that
    // TearDown finds no dialog open.
    EXPECT_EQ(press(window, QKeySequence(Qt::CTRL | Qt::Key_O)), QStringList {});
    ASSERT_TRUE(processUntil([&] { return controller.filePanel() != nullptr; }));
    controller.filePanel()->reject();
}

} // namespace
} // namespace dotwren::test
