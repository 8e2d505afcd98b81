/*
 * Tests the window's sidebar and the function that builds its one-line printer status. The fixture
 * gives the sidebar a wizard model of its own so that each test can set the connect state
 * directly. Table rows fix the order of priority for the status line: the current job first, then
 * the printer search, then an earlier error, then whether a printer is remembered. The widget
 * tests cover the pane rows and their count badge, selection that is bound both ways to the
 * window's pane and cannot be cleared, and eliding of a long status.
 */
#include "app/window/sidebar/Sidebar.h"

#include "app/kit/ElidedLabel.h"
#include "app/window/sidebar/CountBadge.h"
#include "app/window/sidebar/PrinterStatusLine.h"
#include "app/window/sidebar/SidebarRow.h"
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/WizardStateText.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace dotwren::test {
namespace {

class SidebarTest : public PrintWindowTest {
protected:
    Sidebar& makeSidebar()
    {
        // The sidebar reads the window model, the batch and this fixture's wizard model, and the
        // last supplies the printer row's connect state.
        sidebar = new Sidebar(*model, *batch, printer);
        host(sidebar, QSize(220, 400));
        return *sidebar;
    }

    // Sends a left-button press and release straight to the viewport, so the sidebar's own mouse
    // handling runs without a real pointer. It then settles so that any follow-up queued on the
    // event loop is applied before the caller checks the pane.
    void click(const QPoint& point)
    {
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, point, sidebar->viewport()->mapToGlobal(point), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(sidebar->viewport(), &event);
        }
        settle();
    }

    WizardModel printer;
    Sidebar* sidebar = nullptr;
};

TEST_F(SidebarTest, StatusLineTellsTheJobFirstThenTheSearchThenThePrinter)
{
    const ConnectState idle { ConnectState::Idle {} };
    const ConnectState searching { ConnectState::Searching {} };
    const ConnectState found { ConnectState::Found { {} } };
    const ConnectState connecting { ConnectState::Connecting { "ITPP130B-5C2E" } };
    const ConnectState connected { ConnectState::Connected { "ITPP130B-5C2E" } };
    const ConnectState failed { ConnectState::Failed { "No printer found", "Turn it on.", Recovery::tryAgain } };
    const std::optional<UserError> error = UserError::noResponse;
    // A job outranks everything, so printing shows even when a search has failed. Checking reads
    // as connecting. When idle, an active or failed search comes next, then the last error, then
    // the ready line, which needs a remembered printer. Without one the line reads "Not set up",
    // unless an error is pending.
    const struct {
        Activity activity;
        ConnectState connect;
        std::optional<UserError> lastError;
        bool remembered;
        QString line;
    } rows[] = {
        { Activity::preparing("Invoice"), searching, error, true, "Preparing…" },
        { Activity::printing(1, 1, 0.3), failed, error, true, "Printing" },
        { Activity::printing(2, 5, 0.3), idle, std::nullopt, true, "Printing 2 of 5" },
        { Activity::connecting(), idle, std::nullopt, true, "Connecting…" },
        { Activity::checking(), failed, std::nullopt, true, "Connecting…" },
        { Activity::idle(), connecting, error, true, "Connecting…" },
        // A failed search outranks an earlier job's error.
        { Activity::idle(), failed, error, true, "No printer found" },
        { Activity::idle(), searching, error, false, "Searching…" },
        { Activity::idle(), found, error, true, QString::fromStdString(error->title) },
        { Activity::idle(), connected, std::nullopt, true, "Ready · MUNBYN ITPP130B" },
        { Activity::idle(), idle, std::nullopt, true, "Ready · MUNBYN ITPP130B" },
        { Activity::idle(), connected, std::nullopt, false, "Not set up" },
        { Activity::idle(), idle, error, false, QString::fromStdString(error->title) },
    };
    for (const auto& row : rows) {
        Settings::setPrinterID(std::nullopt);
        if (row.remembered)
            rememberPrinter();
        setLastError(row.lastError);
        setActivity(row.activity);
        printer.setConnect(row.connect);
        EXPECT_EQ(printerStatusLine(*model, printer), row.line) << row.line.toStdString();
    }
}

TEST_F(SidebarTest, ReadyNamesThePrinterModelNotTheDevice)
{
    // The remembered device name differs from the profile's name, and the ready line must use the
    // profile's name.
    Settings::setProfile(PrinterProfile::phomemo241);
    Settings::rememberPrinter(Uuid::random(), "Q199E4AB0", PrinterProfile::phomemo241);
    EXPECT_EQ(printerStatusLine(*model, printer).toStdString(),
        "Ready · " + PrinterProfile(PrinterProfile::phomemo241).name());
}

TEST_F(SidebarTest, RowsShowThePanesWithTheirCountAndStatus)
{
    makeSidebar();
    ASSERT_EQ(sidebar->count(), 3);
    const QStringList titles { "Print", "Printer", "Settings" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sidebar->paneRow(Pane::allCases[i])->titleLabel()->text(), titles[i]);
    CountBadge* badge = sidebar->paneRow(Pane::print)->badge();
    EXPECT_FALSE(badge->isVisibleTo(sidebar));

    // Of 8 labels one is left out, so the badge shows 7. An empty batch hides the badge.
    addRendered("Seven", 8);
    batch->toggle(batch->files()[0].labels()[3], batch->files()[0].id);
    settle();
    EXPECT_TRUE(badge->isVisibleTo(sidebar));
    EXPECT_EQ(badge->text(), "7");

    printer.setConnect({ ConnectState::Searching {} });
    settle();
    SidebarRow* printerRow = sidebar->paneRow(Pane::printer);
    EXPECT_EQ(printerRow->status(), "Searching…");
    EXPECT_EQ(printerRow->statusLabel()->text(), "Searching…");
    // The row's accessible text joins the pane title and its status with a comma.
    EXPECT_EQ(sidebar->item(1)->data(Qt::AccessibleTextRole).toString(), "Printer, Searching…");
}

TEST_F(SidebarTest, SelectionFollowsThePaneAndIsNeverCleared)
{
    makeSidebar();
    // Returns the only selected row, or −1 when none or several are selected.
    const auto selectedRow = [this] {
        const QList<QListWidgetItem*> selected = sidebar->selectedItems();
        return selected.size() == 1 ? sidebar->row(selected.first()) : -1;
    };
    EXPECT_EQ(selectedRow(), 0);
    sidebar->setCurrentRow(2);
    EXPECT_EQ(model->pane(), Pane::settings);
    model->setPane(Pane::printer);
    EXPECT_EQ(selectedRow(), 1);

    // A click below the last row, and a selection cleared outright, keep the pane.
    click(QPoint(100, sidebar->viewport()->height() - 5));
    EXPECT_EQ(model->pane(), Pane::printer);
    EXPECT_EQ(sidebar->selectedItems().size(), 1);
    // Clearing the selection outright puts the current pane's row back as the selection.
    sidebar->clearSelection();
    EXPECT_EQ(model->pane(), Pane::printer);
    ASSERT_EQ(sidebar->selectedItems().size(), 1);
    EXPECT_EQ(sidebar->row(sidebar->selectedItems().first()), 1);

    // Clicking inside row 0 still changes the pane, so the guard against empty clicks does not
    // block real ones.
    click(sidebar->visualItemRect(sidebar->item(0)).center());
    EXPECT_EQ(model->pane(), Pane::print);
}

TEST_F(SidebarTest, ALongStatusStaysOnOneLine)
{
    makeSidebar();
    // The failure title is far wider than the 220-pixel sidebar, so the row must elide it.
    printer.setConnect({ ConnectState::Failed {
        "Bluetooth is turned off on this computer, so nothing can be found", "", Recovery::none } });
    settle();
    QLabel* line = sidebar->paneRow(Pane::printer)->statusLabel();
    EXPECT_TRUE(line->text().endsWith("…"));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    // Exactly one font line high, so the status never wraps to a second line.
    EXPECT_EQ(line->height(), line->fontMetrics().height());
}

} // namespace
} // namespace dotwren::test
