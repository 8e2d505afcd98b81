/*
 * Each test opens the print window in one pane and state for every look, saves a capture under
 * "main-window" and checks what that capture should show: the title, the toolbar items, the focus
 * or the layout. openIn sets the look and then opens the pane through the fixture, and shot
 * captures whichever window the controller holds at that moment. The batch, the activity, the
 * folder and the controller come from MainWindowFixture and outlive each window. Every loop pass
 * ends with closeWindow, so the next look opens a new window on the same models.
 */
#include "app/window/DetailRoot.h"
#include "app/window/MainWindow.h"
#include "app/window/PrintPane.h"
#include "app/window/PrinterPane.h"
#include "app/window/SettingsPane.h"
#include "app/window/batch/FilePanel.h"
#include "app/window/batch/PrintBar.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/NearbyPrinterRow.h"
#include "app/window/sidebar/Sidebar.h"
#include "app/window/sidebar/SidebarRoot.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "tests/support/MainLoop.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace dotwren::test {
namespace {

// The whole print window in each pane and state, grabbed in both looks for a person to check, each with
// what it must show.
class MainWindowScreenshotTest : public MainWindowFixture {
protected:
    // Sets the look first and only then opens the pane; it returns the window that open gives
    // back.
    QMainWindow& openIn(Look look, Pane pane)
    {
        useLook(look);
        return open(pane);
    }

    // Captures the controller's current window, so it must be called while a window is open.
    QImage shot(const QString& state, Look look)
    {
        return saveScreenshot(*controller().window(), "main-window", state, look);
    }

    // Builds a batch of three entries: a three-page PDF named Invoice, a drawn PNG and a path to a
    // PDF that is never written. It then toggles the second page of Invoice, which gives the "3 of
    // 4 pages selected" title that PrintPaneWithMixedBatch expects.
    void addMixedBatch()
    {
        // Dark slanted bars on white give the image tile something to show: x steps by 24 from 40
        // to 336, and each row shifts by y % 8, so at x = 40 and y = 47 the pixel lands at 47.
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::white);
        for (int x = 40; x < 360; x += 24)
            for (int y = 40; y < 260; ++y)
                photo.setPixel(x + (y % 8), y, qRgb(20, 20, 20));
        // The picture is written into the fixture's folder before it is added, so it is a real
        // file that can render, unlike missing.pdf.
        const QString image = QString::fromStdString(folder + "/Barcode.png");
        ASSERT_TRUE(photo.save(image));
        addRendered({ labelFile("Invoice", 3), QUrl::fromLocalFile(image),
            QUrl::fromLocalFile(QString::fromStdString(folder + "/missing.pdf")) });
        // The toggle is addressed by the label and by the file's id together.
        batch->toggle(batch->files()[0].labels()[1], batch->files()[0].id);
        settle();
    }

    // Maps the part's top-left corner into window coordinates and requires the whole rectangle to
    // lie within window.rect(). A null part fails the ASSERT, which leaves only this helper, and
    // the name shows up in the trace.
    static void expectInside(const QWidget& window, const QWidget* part, const char* name)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isVisible());
        const QRect area(part->mapTo(&window, QPoint(0, 0)), part->size());
        EXPECT_TRUE(window.rect().contains(area))
            << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
    }
};

TEST_F(MainWindowScreenshotTest, PrintPaneEmpty)
{
    for (Look look : looks) {
        openIn(look, Pane::print);
        shot("print-empty", look);
        EXPECT_EQ(title(), "Print labels");
        EXPECT_TRUE(toolbarItems().isEmpty());
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, PrintPaneWithMixedBatch)
{
    for (Look look : looks) {
        openIn(look, Pane::print);
        addMixedBatch();
        shot("print-mixed", look);
        // Three Invoice pages and the image make four pages, and the one toggle leaves three
        // selected.
        EXPECT_EQ(title(), "Print labels — 3 of 4 pages selected");
        EXPECT_EQ(toolbarItems(), QStringList({ MainWindow::clearItem, MainWindow::addItem }));
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, PrintPaneWhilePrinting)
{
    // A printer is remembered before the loop, so every look shows the printing state with a
    // printer set.
    rememberPrinter();
    for (Look look : looks) {
        openIn(look, Pane::print);
        addRendered("Shipping", 2);
        setActivity(Activity::printing(1, 2, 0.42));
        shot("print-printing", look);
        // Clear is disabled while a print runs, and Add is not checked here.
        EXPECT_FALSE(toolbarButton(MainWindow::clearItem)->isEnabled());
        // The activity goes back to idle before closing, so the next look does not start in the
        // middle of a print.
        setActivity(Activity::idle());
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, AToolbarButtonReachedByTabShowsItsFocus)
{
    for (Look look : looks) {
        QMainWindow& window = openIn(look, Pane::print);
        addRendered("Shipping", 2);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tab from the pane's last control, as a keyboard user does: only then is the focus drawn.
        window.findChild<PrintBar*>()->setUpButton()->setFocus(Qt::OtherFocusReason);
        // Tab from the print bar's set-up button has to land on the toolbar's Clear button, as the
        // check below shows.
        QTest::keyClick(&window, Qt::Key_Tab);
        shot("print-clear-focused", look);
        EXPECT_TRUE(toolbarButton(MainWindow::clearItem)->hasFocus());
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, PrinterPaneWithThreeFound)
{
    const Uuid stored = Uuid::random();
    // The second found printer has the same uuid as the one stored here, so the pane has a
    // remembered entry among the three found.
    Settings::rememberPrinter(stored, "ITPP130B-5C2E", Settings::profile());
    // The assistant's shared model is set once before the loop, so both looks show the same three
    // rows.
    WizardWindow::shared().model().setConnect({ ConnectState::Found { {
        { Uuid::random(), "ITPP130B-11F0", -42 },
        { stored, "ITPP130B-5C2E", -63 },
        { Uuid::random(), "ITPP130B-9D04", -81 },
    } } });
    for (Look look : looks) {
        openIn(look, Pane::printer);
        addRendered("Label", 1);
        shot("printer-found-3", look);
        EXPECT_EQ(title(), "Printer");
        EXPECT_TRUE(toolbarItems().isEmpty());
        auto* pane = qobject_cast<PrinterPane*>(controller().window()->findChild<DetailRoot*>()->pane());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->nearbySection()->findChildren<NearbyPrinterRow*>().size(), 3);
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, SettingsPane)
{
    for (Look look : looks) {
        openIn(look, Pane::settings);
        addRendered("Label", 1);
        shot("settings", look);
        EXPECT_EQ(title(), "Settings");
        EXPECT_TRUE(toolbarItems().isEmpty());
        EXPECT_NE(qobject_cast<SettingsPane*>(controller().window()->findChild<DetailRoot*>()->pane()), nullptr);
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, MinimumSizeKeepsEveryPartInside)
{
    for (Look look : looks) {
        QMainWindow& window = openIn(look, Pane::print);
        addMixedBatch();
        // 780 × 520 is the window's minimum size (see WindowSizes), and the check below confirms
        // the resize was not clamped.
        window.resize(780, 520);
        settle();
        EXPECT_EQ(window.size(), QSize(780, 520));
        shot("minimum-size", look);
        auto* pane = qobject_cast<PrintPane*>(window.findChild<DetailRoot*>()->pane());
        ASSERT_NE(pane, nullptr);
        expectInside(window, window.findChild<Sidebar*>(), "sidebar");
        expectInside(window, pane, "print pane");
        expectInside(window, pane->bar(), "print bar");
        expectInside(window, toolbarButton(MainWindow::clearItem), "clear");
        expectInside(window, toolbarButton(MainWindow::addItem), "add files");
        // Hidden buttons are skipped, because the print bar shows only some of its buttons in this
        // state.
        for (auto* button : pane->bar()->findChildren<QPushButton*>())
            if (button->isVisible())
                expectInside(window, button, button->text().toUtf8().constData());
        closeWindow();
    }
}

TEST_F(MainWindowScreenshotTest, FilePanel)
{
    for (Look look : looks) {
        openIn(look, Pane::print);
        controller().chooseFiles();
        settle();
        FilePanel* panel = controller().filePanel();
        ASSERT_NE(panel, nullptr);
        // The file is written after the panel points at the folder, and the 300 ms wait lets the
        // listing show it before the capture.
        panel->setDirectory(QString::fromStdString(folder));
        labelFile("Invoice", 1);
        processFor(std::chrono::milliseconds(300));
        saveScreenshot(*panel, "main-window", "file-panel", look);
        EXPECT_TRUE(panel->messageLabel()->isVisible());
        // The message sits above the button box, and the type box must end inside the panel and
        // ask for at most half its width.
        EXPECT_LT(panel->messageLabel()->y(), panel->findChild<QDialogButtonBox*>()->y());
        EXPECT_EQ(panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text(), "Add");
        auto* types = panel->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_LE(types->mapTo(panel, QPoint(types->width(), 0)).x(), panel->width());
        EXPECT_LE(types->sizeHint().width(), panel->width() / 2);
        // The panel is dismissed before the window closes.
        panel->reject();
        closeWindow();
    }
}

} // namespace
} // namespace dotwren::test
