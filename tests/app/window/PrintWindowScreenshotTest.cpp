/*
 * Screenshot tests for the print window's print pane and sidebar. For every look, each test builds
 * a fresh pane or sidebar and stages the batch, printer and activity through the PrintWindowTest
 * helpers. It then saves a screenshot for a person to compare and asserts the texts, geometry and
 * tile contents that state must show. Tests that add files wait for rendering to finish and clear
 * the batch before the next look, so each iteration starts from an empty batch.
 */
#include "app/kit/ElidedLabel.h"
#include "app/window/PrintPane.h"
#include "app/window/batch/CopiesStepper.h"
#include "app/window/batch/DropHighlight.h"
#include "app/window/batch/EmptyBatch.h"
#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/LabelGridModel.h"
#include "app/window/batch/PrintBar.h"
#include "app/window/sidebar/CountBadge.h"
#include "app/window/sidebar/Sidebar.h"
#include "app/window/sidebar/SidebarRow.h"
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/PrintWindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace dotwren::test {
namespace {

// Every state of the print window's first pane and sidebar, grabbed in both looks for a person to check,
// each with what the state must show.
class PrintWindowScreenshotTest : public PrintWindowTest {
protected:
    // Sets the look before building the pane so the new widgets take that look from the start.
    // Each call replaces the pane pointer with the new pane and passes an empty callback as the
    // constructor's third argument.
    PrintPane& makePane(Look look)
    {
        useLook(look);
        pane = new PrintPane(*model, *batch, [] {});
        host(pane);
        return *pane;
    }

    // Grabs the pane's whole top-level window, not just the pane, and files the image under the
    // "print-pane" group with the state name and look.
    QImage shot(const QString& state, Look look) { return saveScreenshot(*pane->window(), "print-pane", state, look); }

    // A document whose many pages keep the render queue busy, so that files added after it still render
    // while the screenshot is taken.
    void addSlowDocument() { batch->add({ labelFile("Long report", 40) }); }

    // ASSERT_TRUE in a void helper only returns from the helper, so a timeout is recorded but the
    // calling test keeps running.
    void finishRendering() { ASSERT_TRUE(waitUntilRendered(*batch)); }

    // Counts the tiles holding the given content by adding each bool comparison as 0 or 1.
    int rowsWith(LabelTile::Content content) const
    {
        int rows = 0;
        for (int row = 0; row < pane->grid()->tiles().rowCount(); ++row)
            rows += pane->grid()->tiles().tile(row).content == content;
        return rows;
    }

    PrintPane* pane = nullptr;
};

TEST_F(PrintWindowScreenshotTest, EmptyBatch)
{
    for (Look look : looks) {
        makePane(look);
        shot("empty-batch", look);
        // With nothing added, the pane's content widget is the EmptyBatch view itself.
        EXPECT_EQ(pane->content(), pane->emptyBatch());
        // Uniting both button rects and requiring the union inside EmptyBatch's own rect checks
        // that neither button is clipped.
        const QRect buttons = pane->emptyBatch()->addFilesButton()->geometry().united(
            pane->emptyBatch()->testLabelButton()->geometry());
        EXPECT_TRUE(pane->emptyBatch()->rect().contains(buttons));
        EXPECT_LT(pane->emptyBatch()->addFilesButton()->x(), pane->emptyBatch()->testLabelButton()->x());
        EXPECT_EQ(pane->bar()->printerLine()->text(), "No printer yet");
        // Only word-wrapped labels are checked: they must be 340 wide and at least two lines tall,
        // so their text really wraps.
        for (QLabel* text : pane->emptyBatch()->findChildren<QLabel*>()) {
            if (text->wordWrap()) {
                EXPECT_EQ(text->width(), 340);
                EXPECT_GE(text->height(), 2 * text->fontMetrics().lineSpacing());
            }
        }
    }
}

TEST_F(PrintWindowScreenshotTest, TilesRendering)
{
    for (Look look : looks) {
        makePane(look);
        // The 40-page document keeps the render queue busy, so Invoice and Packing slip are still
        // rendering when the shot is taken.
        addSlowDocument();
        batch->add({ labelFile("Invoice", 2), labelFile("Packing slip", 1) });
        shot("tiles-rendering", look);
        // Three rendering tiles, one per file: the long report at 0, Invoice at 1 and Packing slip
        // at 2.
        EXPECT_EQ(rowsWith(LabelTile::Content::rendering), 3);
        EXPECT_EQ(pane->grid()->tiles().tile(1).accessibleName(), "Invoice, Preparing…");
        // Rendering is allowed to finish before clearing, so no render carries over into the next
        // look.
        finishRendering();
        batch->clear();
    }
}

TEST_F(PrintWindowScreenshotTest, MixedGridUnderEachNotice)
{
    // The printer is remembered once for every row and look, so the bar shows a printer behind
    // each notice.
    rememberPrinter();
    model->refresh();
    // Each row stages a last error or an interrupted batch and gives the notice title expected and
    // whether the notice carries an action button.
    const struct {
        const char* state;
        std::optional<UserError> error;
        bool interrupted;
        QString title;
        bool action;
    } rows[] = {
        { "grid-error-notice-with-action", UserError::noResponse, false,
            QString::fromStdString(UserError::noResponse.title), true },
        { "grid-error-notice-without-action", UserError::phomemoUnconfirmed, false,
            QString::fromStdString(UserError::phomemoUnconfirmed.title), false },
        { "grid-interrupted-notice", std::nullopt, true, "Check the paper", false },
    };
    for (Look look : looks) {
        for (const auto& row : rows) {
            makePane(look);
            // Invoice renders three image tiles (0 to 2), the missing file makes the one failed
            // tile at 3, and the slow document added next is the one rendering tile.
            addRendered(
                { labelFile("Invoice", 3), QUrl::fromLocalFile(QString::fromStdString(folder + "/missing.pdf")) });
            // Toggling Invoice's second label leaves it out, which is why tile 1 reads "Left out".
            batch->toggle(batch->files()[0].labels()[1], batch->files()[0].id);
            addSlowDocument();
            setLastError(row.error);
            batch->setInterrupted(row.interrupted);
            shot(row.state, look);
            ASSERT_TRUE(pane->notice());
            EXPECT_EQ(pane->notice()->title(), row.title);
            EXPECT_EQ(pane->notice()->actionButton() != nullptr, row.action);
            EXPECT_EQ(rowsWith(LabelTile::Content::image), 3);
            EXPECT_EQ(rowsWith(LabelTile::Content::failed), 1);
            EXPECT_EQ(rowsWith(LabelTile::Content::rendering), 1);
            EXPECT_EQ(pane->grid()->tiles().tile(1).accessibleValue(), "Left out");
            EXPECT_EQ(pane->grid()->tiles().tile(3).accessibleName(), "missing, Couldn’t open this file");
            // The notice's background keeps the pane inset, and the grid starts below it.
            EXPECT_EQ(pane->notice()->backgroundRect().left(), 20);
            // The grid's top, mapped into pane coordinates, must not sit above the notice's bottom
            // edge.
            EXPECT_GE(pane->grid()->mapTo(pane, QPoint(0, 0)).y(), pane->notice()->geometry().bottom());
            finishRendering();
            // Clearing the error and batch lets the next row start from a plain grid on a new
            // pane.
            setLastError(std::nullopt);
            batch->clear();
        }
    }
}

TEST_F(PrintWindowScreenshotTest, PrintBarStates)
{
    for (Look look : looks) {
        makePane(look);
        shot("bar-no-printer", look);
        EXPECT_EQ(pane->bar()->printerLine()->text(), "No printer yet");
        EXPECT_TRUE(pane->bar()->setUpButton()->isVisible());

        rememberPrinter();
        model->refresh();
        // Two pages times three copies give the "Print 6 Labels" title checked below.
        addRendered("Two pages", 2);
        batch->setCopies(3);
        shot("bar-idle-6-labels", look);
        EXPECT_EQ(pane->bar()->printButton()->text(), "Print 6 Labels");
        EXPECT_EQ(pane->bar()->copies()->text(), "3 copies");
        EXPECT_EQ(pane->bar()->printerLine()->text(), "MUNBYN ITPP130B");

        setActivity(Activity::printing(2, 5, 0.42));
        shot("bar-printing-2-of-5", look);
        EXPECT_EQ(pane->bar()->progressLine()->text(), "Printing label 2 of 5");
        // A fraction of 0.42 shows as 420, so the progress bar runs on a 0 to 1000 scale.
        EXPECT_EQ(pane->bar()->progress()->value(), 420);
        EXPECT_TRUE(pane->bar()->stopButton()->isVisible());
        // The Stop button keeps a 20-pixel inset from the bar's right edge.
        EXPECT_LE(pane->bar()->stopButton()->geometry().right(), pane->bar()->width() - 20);

        setActivity(Activity::connecting());
        shot("bar-connecting", look);
        EXPECT_TRUE(pane->bar()->statusLine()->isVisible());
        EXPECT_EQ(pane->bar()->statusLine()->text().toStdString(), model->status().title);

        setActivity(Activity::idle());
        // A custom 62 × 29 size must appear as its own entry in the size menu; settle lets the
        // menu update before the shot.
        batch->setLabel({ 62, 29 });
        settle();
        shot("bar-custom-size", look);
        EXPECT_EQ(pane->bar()->sizeMenu()->currentText(), "62 × 29 mm");
        finishRendering();
        batch->clear();
        // Copies, the 100 × 150 label and the forgotten printer are restored, so the next look's
        // first shot again shows "No printer yet".
        batch->setCopies(1);
        batch->setLabel({ 100, 150 });
        Settings::setPrinterID(std::nullopt);
        model->refresh();
    }
}

// Print pressed from the keyboard: Stop takes the focus while labels are sent, and Print after.
TEST_F(PrintWindowScreenshotTest, StopAndPrintShowTheFocusTheyTakeOver)
{
    rememberPrinter();
    for (Look look : looks) {
        makePane(look);
        model->refresh();
        addRendered("Two pages", 2);
        QWidget* window = pane->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Reached with Tab, as a keyboard user does: only then is the focus drawn.
        pane->bar()->copies()->setFocus(Qt::OtherFocusReason);
        // Tab from the copies field must land on Print, so Print follows copies in the tab order.
        QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(pane->bar()->printButton()->hasFocus());
        // Starting to print swaps Print for Stop, and the focus must move to Stop; going idle must
        // hand it back to Print.
        setActivity(Activity::printing(1, 2, 0.42));
        shot("bar-printing-stop-focused", look);
        EXPECT_TRUE(pane->bar()->stopButton()->hasFocus());
        setActivity(Activity::idle());
        shot("bar-idle-print-focused", look);
        EXPECT_TRUE(pane->bar()->printButton()->hasFocus());
        finishRendering();
        batch->clear();
    }
}

TEST_F(PrintWindowScreenshotTest, HoveredTileShowsItsRemoveButton)
{
    for (Look look : looks) {
        makePane(look);
        addRendered("Invoice", 2);
        // Hovering row 0 is what makes the tile draw its remove button.
        pane->grid()->setHoveredRow(0);
        shot("tile-hovered", look);
        const QRect box = pane->grid()->boxRect(0);
        const QRect button = pane->grid()->removeButtonRect(0);
        // An aspect of 2/3 is width over height for a 100 × 150 label; the paper rect is moved to
        // the tile box's corner so both rects share pane coordinates.
        const QRectF paper = LabelTile::paper(2.0 / 3.0).translated(box.topLeft());
        // The button's right edge sits 6 pixels past the paper's right edge and its top 8 pixels
        // above the paper, each within a pixel.
        EXPECT_NEAR(button.right() + 1, paper.right() + 6, 1);
        EXPECT_NEAR(button.top(), paper.top() - 8, 1);
        batch->clear();
    }
}

TEST_F(PrintWindowScreenshotTest, DropHighlight)
{
    for (Look look : looks) {
        makePane(look);
        QMimeData data;
        data.setUrls({ labelFile("Dropped", 1) });
        // A drag entering at (200, 200) with one file URL and a copy action is enough for the pane
        // to mark itself a drop target.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &enter);
        shot("drop-highlight", look);
        EXPECT_TRUE(pane->dropTargeted());
        // The highlight's outline is its rect inset by 8 pixels on every side.
        EXPECT_EQ(pane->dropHighlight()->outline(), pane->dropHighlight()->rect().adjusted(8, 8, -8, -8));
        // The matching leave event ends the drag on this pane before the next look builds a new
        // one.
        QDragLeaveEvent leave;
        QApplication::sendEvent(pane, &leave);
    }
}

TEST_F(PrintWindowScreenshotTest, TallAndWideLabels)
{
    const struct {
        const char* state;
        LabelSize label;
        QSizeF paper;
    } rows[] = {
        { "labels-tall", { 50, 100 }, { 104, 208 } },
        { "labels-wide", { 100, 25 }, { 164, 41 } },
    };
    for (Look look : looks) {
        for (const auto& row : rows) {
            // The label size is set before the pane is built, so the first tiles are made in that
            // shape.
            batch->setLabel(row.label);
            makePane(look);
            addRendered("Shape", 2);
            pane->grid()->setHoveredRow(1);
            shot(row.state, look);
            const LabelTile& tile = pane->grid()->tiles().tile(0);
            // The aspect is width over height: 50/100 is 0.5 and 100/25 is 4, and the expected
            // paper sizes 104 × 208 and 164 × 41 keep those same ratios.
            EXPECT_DOUBLE_EQ(tile.aspect, row.label.w / row.label.h);
            EXPECT_EQ(LabelTile::paper(tile.aspect).size(), row.paper);
            batch->clear();
        }
    }
}

TEST_F(PrintWindowScreenshotTest, SidebarRows)
{
    // The sidebar gets a local WizardModel, whose connect state the stages below set directly.
    WizardModel printer;
    // Stages run in order and build on each other: the seven labels added in the first stage stay
    // for all four, so the badge reads 7 in every row.
    const struct {
        const char* state;
        std::function<void()> stage;
        QString line;
    } rows[] = {
        { "sidebar-ready-badge-7",
            [&] {
                rememberPrinter();
                addRendered("Seven", 7);
            },
            "Ready · MUNBYN ITPP130B" },
        { "sidebar-printing-2-of-5", [&] { setActivity(Activity::printing(2, 5, 0.42)); }, "Printing 2 of 5" },
        { "sidebar-searching",
            [&] {
                setActivity(Activity::idle());
                printer.setConnect({ ConnectState::Searching {} });
            },
            "Searching…" },
        { "sidebar-not-set-up",
            [&] {
                // The last stage idles the connect state and forgets the printer, so the next
                // look's first stage starts from the same ground.
                printer.setConnect({ ConnectState::Idle {} });
                Settings::setPrinterID(std::nullopt);
                model->refresh();
            },
            "Not set up" },
    };
    for (Look look : looks) {
        useLook(look);
        auto* sidebar = new Sidebar(*model, *batch, printer);
        // The sidebar is hosted in a fixed 220 × 180 window so every screenshot has the same size.
        QWidget& window = host(sidebar, QSize(220, 180));
        for (const auto& row : rows) {
            row.stage();
            settle();
            saveScreenshot(window, "sidebar", row.state, look);
            // Each stage's expected status line is checked on the printer row, the seven-label
            // badge on the print row.
            SidebarRow* printerRow = sidebar->paneRow(Pane::printer);
            EXPECT_EQ(printerRow->statusLabel()->text(), row.line) << row.state;
            EXPECT_EQ(sidebar->paneRow(Pane::print)->badge()->text(), "7") << row.state;
        }
        // Clearing the batch here, after all stages, is what lets the badge stay at 7 across them.
        batch->clear();
    }
}

} // namespace
} // namespace dotwren::test
