/*
 * Tests the main window controller through MainWindowFixture: the title and toolbar items that
 * follow the pane, batch and activity, the panes that are built once and reused, the file panel,
 * the saving and restoring of the window frame, the window id report, and the links to the
 * assistant and the status menu. A test opens the window, changes the pane model, the batch or the
 * activity, and calls settle to let queued updates run before it reads the title, toolbarItems or
 * widgets back. The models outlive the window, so closing and reopening builds a new window on the
 * same batch and pane.
 */
#include "app/window/MainWindow.h"

#include "app/start/AppDelegate.h"
#include "app/tray/MenuBarController.h"
#include "app/window/DetailRoot.h"
#include "app/window/PrintPane.h"
#include "app/window/PrinterPane.h"
#include "app/window/WindowFrame.h"
#include "app/window/batch/FilePanel.h"
#include "app/window/form/RowLabel.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/FileBytes.h"
#include "core/settings/LabelSizeText.h"
#include "core/settings/Settings.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TabStops.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <set>

namespace dotwren::test {
namespace {

class MainWindowTest : public MainWindowFixture {
protected:
    // A set, so the check ignores the order in which files were added, and repeated names collapse
    // into one.
    std::set<std::string> fileNames() const
    {
        std::set<std::string> names;
        for (const BatchFile& file : batch->files())
            names.insert(file.name);
        return names;
    }

    // The ASSERT fails the test but returns only from this helper when rendering does not finish.
    void awaitRendered() { ASSERT_TRUE(waitUntilRendered(*batch)); }

    // Returns the file panel's Open button, or null when the panel has no button box.
    static QPushButton* addButton(FilePanel& panel)
    {
        auto* box = panel.findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }
};

// One chrome case: the pane to show, whether a three-page file is added first, the activity, and
// the expected title, toolbar items and Clear state.
struct ChromeCase {
    const char* name;
    Pane pane;
    bool withFile;
    Activity activity;
    QString title;
    QStringList items;
    bool clearEnabled;
};

TEST_F(MainWindowTest, ChromeFollowsPaneBatchAndActivity)
{
    const QStringList buttons { MainWindow::clearItem, MainWindow::addItem };
    // Clear is disabled only while printing, connecting or preparing. The panes other than print
    // show no items, so their Clear flag is never read.
    const ChromeCase cases[] = {
        { "print, empty", Pane::print, false, Activity::idle(), "Print labels", {}, true },
        { "print, a file", Pane::print, true, Activity::idle(), "Print labels — 3 of 3 pages selected", buttons, true },
        { "print, printing", Pane::print, true, Activity::printing(1, 3, 0.5), "Print labels — 3 of 3 pages selected",
            buttons, false },
        { "print, connecting", Pane::print, true, Activity::connecting(), "Print labels — 3 of 3 pages selected",
            buttons, false },
        { "print, preparing", Pane::print, true, Activity::preparing("Report"), "Print labels — 3 of 3 pages selected",
            buttons, false },
        { "printer, a file", Pane::printer, true, Activity::idle(), "Printer", {}, true },
        { "settings, a file", Pane::settings, true, Activity::idle(), "Settings", {}, true },
        { "settings, empty", Pane::settings, false, Activity::connecting(), "Settings", {}, true },
    };
    for (const ChromeCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row opens on the print pane so that a file goes into the batch there, and only
        // then switches to the row's pane.
        open(Pane::print);
        if (row.withFile)
            addRendered("Shipping", 3);
        setActivity(row.activity);
        controller().model().setPane(row.pane);
        settle();
        EXPECT_EQ(title(), row.title);
        EXPECT_EQ(toolbarItems(), row.items);
        // With no toolbar buttons there is nothing left to check, but the window still has to
        // close before the next row.
        if (row.items.isEmpty()) {
            closeWindow();
            continue;
        }
        QToolButton* clear = toolbarButton(MainWindow::clearItem);
        QToolButton* add = toolbarButton(MainWindow::addItem);
        ASSERT_TRUE(clear && add);
        EXPECT_EQ(clear->isEnabled(), row.clearEnabled);
        EXPECT_TRUE(add->isEnabled());
        // Both at the right end, Clear first.
        EXPECT_LT(clear->x(), add->x());
        // Add's right edge lies within 40 px of the toolbar's right edge.
        EXPECT_GT(add->geometry().right(), controller().toolbar()->width() - 40);
        // The activity goes back to idle so that the next row starts from idle.
        setActivity(Activity::idle());
        closeWindow();
    }
}

TEST_F(MainWindowTest, ButtonsComeAndGoWithTheBatchAndThePane)
{
    open(Pane::print);
    EXPECT_TRUE(toolbarItems().isEmpty());
    // The first file brings both buttons, another pane removes them, and coming back to print
    // brings them back.
    addRendered("Label", 1);
    EXPECT_EQ(toolbarItems(), QStringList({ MainWindow::clearItem, MainWindow::addItem }));
    controller().model().setPane(Pane::printer);
    settle();
    EXPECT_TRUE(toolbarItems().isEmpty());
    controller().model().setPane(Pane::print);
    settle();
    QToolButton* clear = toolbarButton(MainWindow::clearItem);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->accessibleName(), "Clear");
    EXPECT_EQ(clear->accessibleDescription(), "Clear the batch");
    EXPECT_EQ(clear->toolTip(), "Clear the batch");
    EXPECT_EQ(toolbarButton(MainWindow::addItem)->toolTip(), "Add PDFs and images");
    EXPECT_EQ(toolbarButton(MainWindow::addItem)->accessibleDescription(), "Add files");
    // Clear empties the batch, which also removes the buttons and the title's page count.
    clear->click();
    settle();
    EXPECT_TRUE(batch->files().empty());
    EXPECT_TRUE(toolbarItems().isEmpty());
    EXPECT_EQ(title(), "Print labels");
}

TEST_F(MainWindowTest, TheKeyboardReachesAndPressesTheToolbarButtons)
{
    QMainWindow& window = open(Pane::print);
    addRendered("Label", 1);
    // Each tab stop is spoken as "name · role", so both toolbar buttons must be reachable by Tab.
    const QStringList stops = spokenTabStops(&window);
    EXPECT_TRUE(stops.contains("Clear · button")) << stops.join(", ").toStdString();
    EXPECT_TRUE(stops.contains("Add Files · button")) << stops.join(", ").toStdString();
    QToolButton* clear = toolbarButton(MainWindow::clearItem);
    ASSERT_NE(clear, nullptr);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Space on the focused button presses it, as a click would.
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Space);
    settle();
    EXPECT_TRUE(batch->files().empty());
}

TEST_F(MainWindowTest, TheToolbarKeepsItsHeightWhetherItHasButtonsOrNot)
{
    QMainWindow& window = open(Pane::print);
    settle();
    // Pairs the toolbar's height with the top of the central widget; if either changes, the
    // content below the toolbar moves.
    const auto place
        = [&] { return std::pair(controller().toolbar()->height(), window.centralWidget()->geometry().top()); };
    const auto empty = place();
    addRendered("Label", 1);
    settle();
    ASSERT_FALSE(toolbarItems().isEmpty());
    EXPECT_EQ(place(), empty) << "the first file";
    controller().model().setPane(Pane::printer);
    settle();
    ASSERT_TRUE(toolbarItems().isEmpty());
    EXPECT_EQ(place(), empty) << "another pane";
    controller().model().setPane(Pane::print);
    settle();
    toolbarButton(MainWindow::clearItem)->click();
    settle();
    EXPECT_EQ(place(), empty) << "the batch cleared";
}

// toolbarItem returns a new action for a known identifier and null otherwise. "flexibleSpace" gets
// no action, and identifiers are case-sensitive, so "Clear" gets none either.
TEST_F(MainWindowTest, ToolbarItemsByIdentifier)
{
    open();
    struct Row {
        QString identifier;
        QString label;
        QString tooltip;
        QString description;
    };
    const Row rows[] = {
        { "clear", "Clear", "Clear the batch", "Clear the batch" },
        { "addFiles", "Add Files", "Add PDFs and images", "Add files" },
        { "flexibleSpace", "", "", "" },
        { "Clear", "", "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier.toStdString());
        // The unique_ptr owns the returned action, so every row deletes its own.
        std::unique_ptr<QAction> item(controller().toolbarItem(row.identifier, *controller().toolbar()));
        if (row.label.isEmpty()) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), row.label);
        EXPECT_EQ(item->toolTip(), row.tooltip);
        EXPECT_EQ(item->property("accessibleDescription").toString(), row.description);
        EXPECT_FALSE(item->icon().isNull());
    }
}

TEST_F(MainWindowTest, TitleComposition)
{
    // The detail is joined with " — " only when it is not empty.
    EXPECT_EQ(MainWindow::windowTitle("Print labels", ""), "Print labels");
    EXPECT_EQ(MainWindow::windowTitle("Print labels", "1 of 1 page selected"), "Print labels — 1 of 1 page selected");
    EXPECT_EQ(MainWindow::windowTitle("Printer", ""), "Printer");
}

// Opening with no pane keeps the current one, and opening with a pane selects it; a second open
// while the window is shown keeps the same window.
TEST_F(MainWindowTest, ShowKeepsOrSetsThePane)
{
    struct Row {
        const char* name;
        Pane before;
        std::optional<Pane> asked;
        Pane after;
    };
    const Row rows[] = {
        { "no pane keeps printer", Pane::printer, std::nullopt, Pane::printer },
        { "no pane keeps settings", Pane::settings, std::nullopt, Pane::settings },
        { "settings selects it", Pane::print, Pane::settings, Pane::settings },
        { "print selects it", Pane::printer, Pane::print, Pane::print },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        controller().model().setPane(row.before);
        open(row.asked);
        EXPECT_EQ(controller().model().pane(), row.after);
        auto* detail = controller().window()->findChild<DetailRoot*>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(qobject_cast<PrintPane*>(detail->pane()) != nullptr, row.after == Pane::print);
        // Shown again while open: the same window.
        QMainWindow* window = controller().window();
        open(row.asked);
        EXPECT_EQ(controller().window(), window);
        closeWindow();
    }
}

TEST_F(MainWindowTest, EachPaneIsBuiltOnceAndShownAgainOnItsNextSelection)
{
    open(Pane::print);
    auto* detail = controller().window()->findChild<DetailRoot*>();
    ASSERT_NE(detail, nullptr);
    std::map<Pane::Value, QWidget*> built;
    // The visit order comes back to every pane once. emplace keeps the first widget seen for each
    // pane, so the equality below holds only if a pane's widget is reused.
    for (const Pane pane : { Pane::print, Pane::printer, Pane::settings, Pane::print, Pane::settings, Pane::printer }) {
        SCOPED_TRACE(pane.rawValue());
        controller().model().setPane(pane);
        settle();
        QWidget* shown = detail->pane();
        ASSERT_NE(shown, nullptr);
        const auto [kept, first] = built.emplace(pane, shown);
        EXPECT_EQ(kept->second, shown) << "the same pane again";
        EXPECT_TRUE(shown->isVisible());
        // Only the pane that was just selected is visible; every other pane that has been built is
        // hidden.
        for (const auto& [other, widget] : built)
            EXPECT_EQ(widget->isVisible(), other == Pane::Value(pane));
    }
    // Six selections over three panes build exactly three widgets.
    EXPECT_EQ(built.size(), 3u);
}

TEST_F(MainWindowTest, ThePrinterPaneReadsTheRememberedPrinterWhenShownAgain)
{
    Settings::setPrinterID(std::nullopt);
    open(Pane::printer);
    auto* detail = controller().window()->findChild<DetailRoot*>();
    auto* pane = qobject_cast<PrinterPane*>(detail->pane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->rememberedRow(), nullptr);
    controller().model().setPane(Pane::settings);
    settle();
    // As a print through another route leaves it.
    Settings::rememberPrinter(Uuid::random(), "ITPP130B_4F2A", Settings::profile());
    controller().model().setPane(Pane::printer);
    settle();
    ASSERT_EQ(detail->pane(), pane);
    ASSERT_NE(pane->rememberedRow(), nullptr);
    EXPECT_TRUE(pane->rememberedRow()->findChild<RowLabel*>()->detailLabel()->text().startsWith("ITPP130B_4F2A"));
}

TEST_F(MainWindowTest, FilesAreAddedBeforeTheTitleUpdates)
{
    // Opening with files fills the batch before the title is set, so the title already says
    // Preparing and both buttons are present; awaitRendered lets rendering finish before teardown.
    controller().show(Pane::print, { labelFile("Report", 3) });
    EXPECT_EQ(title(), "Print labels — Preparing…");
    EXPECT_EQ(toolbarItems(), QStringList({ MainWindow::clearItem, MainWindow::addItem }));
    awaitRendered();
}

TEST_F(MainWindowTest, MissingFileGivesAFailedTile)
{
    // A path to a file that does not exist still makes one batch entry, and its state is failed.
    open(Pane::print, { QUrl::fromLocalFile(QString::fromStdString(folder + "/gone.pdf")) });
    awaitRendered();
    ASSERT_EQ(batch->files().size(), 1u);
    EXPECT_EQ(batch->files()[0].state.kind(), BatchFile::State::Kind::failed);
}

TEST_F(MainWindowTest, SubscriptionsSurviveClosingWithoutRepeating)
{
    // Three open and close cycles come first; if each open added its subscriptions again, the one
    // pane change below would give more than one chromeUpdated.
    for (int cycle = 0; cycle < 3; ++cycle) {
        open();
        closeWindow();
    }
    open(Pane::print);
    QSignalSpy updates(&controller(), &MainWindow::chromeUpdated);
    controller().model().setPane(Pane::settings);
    settle();
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(title(), "Settings");
}

TEST_F(MainWindowTest, ClosingEmptiesTheBatchAndKeepsTheProcess)
{
    open(Pane::print);
    addRendered("Label", 2);
    // The copies are raised so the check can see that closing resets them to 1.
    batch->setCopies(3);
    closeWindow();
    EXPECT_FALSE(controller().isOpen());
    EXPECT_TRUE(batch->files().empty());
    EXPECT_EQ(batch->copies(), 1);
    // Reopening builds a new window on the same models.
    open();
    EXPECT_TRUE(controller().isOpen());
    EXPECT_EQ(title(), "Print labels");
    EXPECT_TRUE(toolbarItems().isEmpty());
}

// While the assistant is open, a size stored from anywhere else shows on its labels step at once.
TEST_F(MainWindowTest, TheAssistantFollowsEverySizeStoredWhileItIsOpen)
{
    // A status menu controller built with default options provides the setLabel route.
    MenuBarController tray(Options {});
    struct Row {
        const char* name;
        LabelSize size;
        std::function<void(const LabelSize&)> store;
    };
    // Three routes store a size: the status menu, the print window's batch, and the settings file
    // read by a refresh. After each one the assistant must show that size.
    const Row rows[] = {
        { "the status menu", { 50, 30 },
            [&](const LabelSize& size) {
                // setLabel reads the size from the action's data, given as the size's name.
                QAction item;
                item.setData(QString::fromStdString(sizeName(size)));
                tray.setLabel(&item);
            } },
        { "the print window", { 100, 50 }, [&](const LabelSize& size) { batch->setLabel(size); } },
        { "the settings file, read at idle", { 40, 30 },
            [&](const LabelSize& size) {
                Settings::setLabel(size);
                // A change written to settings alone shows only after the model refreshes.
                controller().model().refresh();
            } },
    };
    // The stored size is set before the assistant opens, so it starts at 100 × 150.
    Settings::setLabel({ 100, 150 });
    WizardModel& assistant = WizardWindow::shared().model();
    WizardWindow::shared().show(WizardStep::labels);
    settle();
    ASSERT_EQ(assistant.label(), (LabelSize { 100, 150 }));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.store(row.size);
        settle();
        EXPECT_EQ(assistant.label(), row.size);
    }
    // The last one is among the other sizes: the step picks "Another size" and shows it in the menu.
    const auto* size = WizardWindow::shared().window()->findChild<QComboBox*>("size");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isVisible());
    EXPECT_EQ(size->currentText(), "40 × 30 mm");
    for (const Look look : looks) {
        useLook(look);
        saveScreenshot(*WizardWindow::shared().window(), "assistant", "labels-stored-elsewhere", look);
    }
    // The assistant is a shared window and stays open unless it is closed here.
    WizardWindow::shared().window()->close();
}

TEST_F(MainWindowTest, FrameIsSavedAndRestored)
{
    QMainWindow& window = open();
    // The geometry is read back after settle because the window can be placed away from the exact
    // rectangle asked for, and that read-back value is what must be restored.
    const QRect frame(130, 90, 1010, 700);
    window.setGeometry(frame);
    settle();
    const QRect placed = window.geometry();
    closeWindow();
    EXPECT_EQ(open().geometry(), placed);
    closeWindow();
    // Another process has only the file: a new window restores from it as well.
    EXPECT_TRUE(QSettings(QString::fromStdString(WindowFrame::filePath()), QSettings::IniFormat).contains("Dotwren"));
    QMainWindow other;
    other.resize(960, 640);
    EXPECT_TRUE(WindowFrame("Dotwren").restore(other));
    EXPECT_EQ(other.geometry(), placed);
}

// The process can end without the window closing (a quit from the status menu, a logout, a signal): the
// frame is on disk once the window rests after a move or resize, and the end writes the latest.
TEST_F(MainWindowTest, TheFrameIsSavedOnceTheWindowRestsAndAtTheEnd)
{
    // Reads the frame entry straight from the file on disk on each call.
    const auto stored = [] {
        return QSettings(QString::fromStdString(WindowFrame::filePath()), QSettings::IniFormat)
            .value(MainWindow::frameName)
            .toByteArray();
    };
    QMainWindow& window = open();
    // Ten moves in a row and then a resize. The test waits until the file matches, without
    // requiring a write after each move.
    for (int step = 0; step < 10; ++step)
        window.move(100 + 4 * step, 80 + 2 * step);
    window.resize(1000, 690);
    EXPECT_TRUE(processUntil([&] { return stored() == window.saveGeometry(); }));

    AppDelegate& delegate = AppDelegate::shared();
    bool ended = false;
    // Replacing terminate lets end run its steps without ending the test process.
    delegate.terminate = [&] { ended = true; };
    window.move(160, 130);
    window.resize(990, 700);
    // end comes right after the move and resize, with no wait, so it is end that writes this
    // latest frame.
    delegate.end();
    EXPECT_TRUE(ended);
    EXPECT_EQ(stored(), window.saveGeometry());
    EXPECT_TRUE(controller().isOpen()) << "the end leaves the window as it is";
}

TEST_F(MainWindowTest, UnusableFrameCentresTheWindow)
{
    struct Row {
        const char* name;
        QByteArray saved;
    };
    const Row rows[] = {
        { "nothing saved", {} },
        { "corrupt", QByteArray("not a frame at all") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            QSettings file(QString::fromStdString(WindowFrame::filePath()), QSettings::IniFormat);
            if (row.saved.isEmpty())
                file.remove("Dotwren");
            else
                file.setValue("Dotwren", row.saved);
        }
        // With no frame or an unreadable one, the window falls back to 960 × 640, centred on the
        // primary screen's available area within 8 px Manhattan distance.
        QMainWindow& window = open();
        EXPECT_EQ(window.size(), QSize(960, 640));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 8);
        closeWindow();
    }
}

TEST_F(MainWindowTest, WindowSizes)
{
    QMainWindow& window = open();
    EXPECT_EQ(window.size(), QSize(960, 640));
    EXPECT_EQ(window.minimumSize(), QSize(780, 520));
    auto* detail = window.findChild<DetailRoot*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_GE(detail->width(), 540);
    EXPECT_EQ(detail->minimumWidth(), 540);
    // The detail column starts where the sidebar ends and takes every other pixel.
    for (const QSize size : { QSize(960, 640), QSize(780, 520), QSize(1400, 800) }) {
        window.resize(size);
        settle();
        // The detail column starts at x = 221 and takes the rest: 960 gives 739, 780 gives 559
        // (above its 540 minimum) and 1400 gives 1179.
        EXPECT_EQ(detail->mapTo(&window, QPoint(0, 0)).x(), 221);
        EXPECT_EQ(detail->width(), size.width() - 221);
    }
}

TEST_F(MainWindowTest, ReportsTheWindowId)
{
    StderrCapture log;
    QMainWindow& window = open();
    controller().reportWindowID();
    const std::string expected = "window-id " + std::to_string(window.winId());
    // The line reaches stderr only after the event loop runs, so the test polls for it.
    EXPECT_TRUE(processUntil([&] { return log.text().find(expected) != std::string::npos; }));
}

TEST_F(MainWindowTest, ClosedWindowReportsNoId)
{
    StderrCapture log;
    open();
    // The id is asked for and the window closes at once; two seconds later no id line has been
    // written.
    controller().reportWindowID();
    closeWindow();
    processFor(std::chrono::milliseconds(2000));
    EXPECT_EQ(log.text().find("window-id"), std::string::npos);
}

TEST_F(MainWindowTest, ChoosingFilesAddsFilesAndFolders)
{
    // The picked folder holds two PDFs and a text file, and single.pdf, a two-page label, sits
    // next to it.
    const QString picked = QString::fromStdString(folder) + "/picked";
    QDir().mkpath(picked);
    for (const char* name : { "first", "second" })
        writeFileBytes(picked.toStdString() + "/" + name + ".pdf", labelPdf(1));
    writeFileBytes(picked.toStdString() + "/notes.txt", std::vector<std::uint8_t>(10, 'x'));
    labelFile("single", 2);

    // Choosing files from the settings pane switches to the print pane and opens a window-modal
    // panel over the window.
    controller().model().setPane(Pane::settings);
    controller().chooseFiles();
    settle();
    ASSERT_TRUE(controller().isOpen());
    EXPECT_EQ(controller().model().pane(), Pane::print);
    FilePanel* panel = controller().filePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), controller().window());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->messageLabel()->text(), "Choose the labels to print. You can pick several files or a folder.");
    // A few short filters, PDFs and images together first, so the type box stays a box.
    const QStringList filters = panel->nameFilters();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith("PDFs and images (*.pdf *.png *.jpg *.jpeg"));
    EXPECT_EQ(filters[1], "PDFs (*.pdf)");
    EXPECT_TRUE(filters[2].startsWith("Images (*.png *.jpg *.jpeg"));
    for (const QString& filter : filters)
        EXPECT_LE(filter.size(), 80) << filter.toStdString();
    EXPECT_EQ(panel->selectedNameFilter(), filters[0]);
    // A second request brings the same panel forward.
    controller().chooseFiles();
    EXPECT_EQ(controller().filePanel(), panel);

    panel->setDirectory(QString::fromStdString(folder));
    auto* list = panel->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(list, nullptr);
    // Waits until the listing shows at least two entries, so that the selection below finds them.
    ASSERT_TRUE(processUntil([&] { return list->model()->rowCount(list->rootIndex()) >= 2; }));
    panel->selectFile(picked);
    settle();
    ASSERT_NE(addButton(*panel), nullptr);
    EXPECT_EQ(addButton(*panel)->text(), "Add");
    // A folder and a file chosen together: the button still says Add and stays enabled.
    panel->findChild<QLineEdit*>("fileNameEdit")->setText("\"picked\" \"single.pdf\"");
    settle();
    EXPECT_EQ(addButton(*panel)->text(), "Add");
    ASSERT_TRUE(addButton(*panel)->isEnabled());
    addButton(*panel)->click();
    settle();
    awaitRendered();
    // The folder brings in its two PDFs, and notes.txt is not among the names added; the panel is
    // gone after Add.
    EXPECT_EQ(fileNames(), std::set<std::string>({ "first", "second", "single" }));
    EXPECT_EQ(controller().filePanel(), nullptr);
}

TEST_F(MainWindowTest, CancellingTheFilePanelAddsNothing)
{
    open(Pane::print);
    controller().chooseFiles();
    settle();
    ASSERT_NE(controller().filePanel(), nullptr);
    // Cancelling adds nothing, drops the panel and leaves the window open.
    controller().filePanel()->reject();
    settle();
    EXPECT_TRUE(batch->files().empty());
    EXPECT_EQ(controller().filePanel(), nullptr);
    EXPECT_TRUE(controller().isOpen());
}

TEST_F(MainWindowTest, AssistantProfileChangeRendersForTheNewProfile)
{
    controller();
    open(Pane::print);
    addRendered("Label", 1);
    ASSERT_EQ(batch->renderOptions().profile, PrinterProfile::munbyn);
    WizardModel& assistant = WizardWindow::shared().model();
    // Choosing a profile in the assistant changes the batch's render profile at once, and the file
    // renders again to ready for the new profile.
    assistant.selectProfile(PrinterProfile::phomemo241);
    EXPECT_EQ(batch->renderOptions().profile, PrinterProfile::phomemo241);
    awaitRendered();
    EXPECT_EQ(batch->files()[0].state.kind(), BatchFile::State::Kind::ready);
}

TEST_F(MainWindowTest, AssistantDoneOpensThisWindowAndClosingItLeavesItOpen)
{
    controller();
    WizardWindow& assistant = WizardWindow::shared();
    // demo is set before the assistant is shown at its done step; showing that step does not open
    // the print window, and finish closes the assistant and opens it.
    assistant.model().demo = true;
    assistant.show(WizardStep::done);
    settle();
    EXPECT_FALSE(controller().isOpen());
    assistant.model().finish();
    settle();
    EXPECT_FALSE(assistant.isOpen());
    ASSERT_TRUE(controller().isOpen());
    EXPECT_TRUE(controller().window()->isVisible());

    // Closing the assistant later, from its welcome step, leaves the print window open and
    // visible.
    assistant.show(WizardStep::welcome);
    settle();
    assistant.window()->close();
    settle();
    EXPECT_TRUE(controller().isOpen());
    EXPECT_TRUE(controller().window()->isVisible());
}

} // namespace
} // namespace dotwren::test
