/*
 * Tests LabelGrid over the fixture's batch. It covers column layout, tile placement, clicks, the
 * hover remove button, context menus, accessible actions, tooltips, keys, title elision, and a
 * large drop on the PrintPane. The helpers send synthetic mouse and key events straight to the
 * grid or its viewport and then settle. Menus are filled through fillContextMenu and never shown.
 * makeGrid must run before any helper, because they all use grid. Several tests fill a menu,
 * change the batch, and only then trigger an item, to check that an item keeps to the tile it was
 * made for.
 */
#include "app/window/batch/LabelGrid.h"

#include "app/window/PrintPane.h"
#include "app/window/batch/LabelGridModel.h"
#include "app/window/batch/LabelTileDelegate.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrintWindowTest.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <cstdlib>

#include <functional>
#include <set>

#include <sys/stat.h>

namespace dotwren::test {
namespace {

class LabelGridTest : public PrintWindowTest {
protected:
    // The filesChanged connection is what keeps the tiles in step with the batch.
    LabelGrid& makeGrid()
    {
        grid = new LabelGrid(*batch);
        QObject::connect(batch, &BatchModel::filesChanged, grid, &LabelGrid::reload);
        host(grid);
        return *grid;
    }

    // Press and double-click report the button as held. A release reports no button held, and a
    // move reports neither. The event goes to the viewport, where the grid's mouse handling runs,
    // and settle() follows so the batch catches up.
    void mouse(QEvent::Type type, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
    {
        const bool pressed = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        const Qt::MouseButtons held = pressed ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, point, grid->viewport()->mapToGlobal(point),
            type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
        settle();
    }

    // A move comes first so the hovered row is set before press and release, as with a real
    // pointer.
    void click(const QPoint& point)
    {
        mouse(QEvent::MouseMove, point);
        mouse(QEvent::MouseButtonPress, point);
        mouse(QEvent::MouseButtonRelease, point);
    }

    // Key presses go to the grid itself, not its viewport, and act on the current index.
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        settle();
    }

    // Fills a fresh menu for the row and lists its item texts without opening it.
    QStringList menuFor(int row)
    {
        QMenu menu;
        grid->fillContextMenu(row, menu);
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << action->text();
        return texts;
    }

    // Triggers each item whose text matches, so nothing happens when no item has that text.
    void trigger(int row, const QString& text)
    {
        QMenu menu;
        grid->fillContextMenu(row, menu);
        for (QAction* action : menu.actions())
            if (action->text() == text)
                action->trigger();
        settle();
    }

    // pages counts labels in the batch; selected counts those still included in the print.
    int pages() const { return batch->labelCount(); }
    int selected() const { return batch->selectedCount(); }

    LabelGrid* grid = nullptr;
};

// The columns widen from 172 toward 220 until one more column fits. For example, 603 pixels gives
// 2 columns of 220 and 604 gives 3 columns of 172. At 628 and 726 the 3 columns grow to 180 and
// 212, and 800 fits a fourth column of 172.
TEST(LabelGridColumnsTest, AdaptiveColumnsOf172To220)
{
    const struct {
        int width;
        int columns;
        int columnWidth;
    } rows[] = {
        { 300, 1, 220 },
        { 400, 1, 220 },
        { 603, 2, 220 },
        { 604, 3, 172 },
        { 628, 3, 180 },
        { 726, 3, 212 },
        { 800, 4, 172 },
        { 1200, 6, 173 },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LabelGrid::columnsFor(row.width), row.columns) << row.width;
        EXPECT_EQ(LabelGrid::columnWidthFor(row.width), row.columnWidth) << row.width;
    }
}

// A box is 164 wide and centred in its column after a 20-pixel left edge, with 24 pixels between
// columns. Rows are tileHeight() + 28 apart. With three columns, the fourth page starts the second
// row under the first.
TEST_F(LabelGridTest, TilesStandAtTheTopCentreOfTheirColumnsWithTheGridsSpacing)
{
    makeGrid();
    addRendered("Seven", 7);
    const int column = grid->columnWidth();
    const int columns = LabelGrid::columnsFor(grid->viewport()->width());
    // Three columns depends on the width the fixture gives the viewport.
    ASSERT_EQ(columns, 3);
    const QRect first = grid->boxRect(0);
    EXPECT_EQ(first.topLeft(), QPoint(20 + (column - 164) / 2, 16));
    EXPECT_EQ(grid->boxRect(1).left() - first.left(), column + 24);
    EXPECT_EQ(grid->boxRect(2).top(), first.top());
    EXPECT_EQ(grid->boxRect(3).left(), first.left());
    EXPECT_EQ(grid->boxRect(3).top() - first.top(), LabelTileDelegate::tileHeight() + 28);
}

// All three pages start included. One click on the second tile leaves it out, and a second click
// includes it again.
TEST_F(LabelGridTest, ClickingAPreviewLeavesItOutOrIncludesIt)
{
    makeGrid();
    addRendered("Three", 3);
    click(grid->boxRect(1).center());
    EXPECT_EQ(selected(), 2);
    EXPECT_FALSE(grid->tiles().tile(1).included);
    click(grid->boxRect(1).center());
    EXPECT_EQ(selected(), 3);
    // Below the caption, between the tiles, nothing happens.
    click(grid->boxRect(1).bottomRight() + QPoint(12, 60));
    EXPECT_EQ(selected(), 3);
    // A double click is two clicks.
    click(grid->boxRect(0).center());
    mouse(QEvent::MouseButtonDblClick, grid->boxRect(0).center());
    mouse(QEvent::MouseButtonRelease, grid->boxRect(0).center());
    EXPECT_EQ(selected(), 3);
}

TEST_F(LabelGridTest, TheRemoveButtonShowsOnTheHoveredTileAndRemovesItsPage)
{
    makeGrid();
    addRendered("Three", 3);
    EXPECT_EQ(grid->hoveredRow(), -1);
    mouse(QEvent::MouseMove, grid->boxRect(2).center());
    EXPECT_EQ(grid->hoveredRow(), 2);
    // A Leave event on the viewport clears the hovered row.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid->viewport(), &leave);
    EXPECT_EQ(grid->hoveredRow(), -1);

    // The button reaches beyond the box; the pointer on it still hovers its tile.
    const QRect button = grid->removeButtonRect(2);
    // This point is 3 pixels right of the button's centre. Tile 2 holds page 3, which is why page
    // 3 is the one removed.
    click(button.center() + QPoint(3, 0));
    settle();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(grid->tiles().rowCount(), 2);
    EXPECT_EQ(batch->files()[0].removedPages, std::set<int> { 3 });
}

// A two-page file and a named pipe give two page tiles and one failed tile. A page tile's menu
// offers a toggle whose text follows its state. The failed tile offers only removal, and clicking
// it changes nothing.
TEST_F(LabelGridTest, ContextMenuOffersWhatTheTileAllows)
{
    makeGrid();
    const QString fifo = QString::fromStdString(folder + "/pipe.pdf");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    addRendered({ labelFile("Two", 2), QUrl::fromLocalFile(fifo) });
    ASSERT_EQ(grid->tiles().rowCount(), 3);
    EXPECT_EQ(menuFor(0), (QStringList { "Leave Out of Print", "Remove from Batch" }));
    trigger(0, "Leave Out of Print");
    EXPECT_EQ(menuFor(0), (QStringList { "Include in Print", "Remove from Batch" }));
    EXPECT_EQ(grid->tiles().tile(0).accessibleValue(), "Left out");
    trigger(0, "Include in Print");
    EXPECT_EQ(selected(), 2);

    // A file that cannot be read only leaves the batch; its preview does not toggle.
    const LabelTile& failed = grid->tiles().tile(2);
    EXPECT_EQ(failed.content, LabelTile::Content::failed);
    EXPECT_EQ(failed.detail, "Couldn’t open this file");
    EXPECT_EQ(menuFor(2), QStringList { "Remove from Batch" });
    click(grid->boxRect(2).center());
    EXPECT_EQ(grid->tiles().rowCount(), 3);
    trigger(2, "Remove from Batch");
    EXPECT_EQ(batch->files().size(), 1u);
    // Row 1 is the second page of the remaining file, so one page is left.
    trigger(1, "Remove from Batch");
    EXPECT_EQ(pages(), 1);
}

// What assistive technology reads of one tile, and the actions it offers.
struct SpokenTile {
    QAccessible::Role role;
    QString name;
    QString value;
    bool checkable;
    bool checked;
    QStringList actions;
};

// The caller must make sure the tile has an action interface, because this reads its action names
// without checking.
SpokenTile spokenTile(QAccessibleInterface* tile)
{
    const QAccessible::State state = tile->state();
    return { tile->role(), tile->text(QAccessible::Name), tile->text(QAccessible::Value), bool(state.checkable),
        bool(state.checked), tile->actionInterface()->actionNames() };
}

// Each field is compared on its own, so a failure names the field that differs.
void expectTile(const SpokenTile& seen, const SpokenTile& expected)
{
    EXPECT_EQ(seen.role, expected.role);
    EXPECT_EQ(seen.name, expected.name);
    EXPECT_EQ(seen.value, expected.value);
    EXPECT_EQ(seen.checkable, expected.checkable);
    EXPECT_EQ(seen.checked, expected.checked);
    EXPECT_EQ(seen.actions, expected.actions);
}

// The grid is a List whose children are its tiles in row order. Page tiles are checkable
// CheckBoxes named by their title, with the value "Included" or "Left out". The failed tile is a
// ListItem named after the file and its detail. It offers only removal.
TEST_F(LabelGridTest, AssistiveTechnologyTogglesAndRemovesTilesThroughTheirActions)
{
    makeGrid();
    const QString fifo = QString::fromStdString(folder + "/pipe.pdf");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    addRendered({ labelFile("Two", 2), QUrl::fromLocalFile(fifo) });
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);

    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QStringList pageActions { press, toggle, "Remove from Batch" };
    const SpokenTile tiles[] = {
        { QAccessible::CheckBox, grid->tiles().tile(0).title, "Included", true, true, pageActions },
        { QAccessible::CheckBox, grid->tiles().tile(1).title, "Included", true, true, pageActions },
        { QAccessible::ListItem, "pipe, Couldn’t open this file", "", false, false, { "Remove from Batch" } },
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface* tile = list->child(row);
        ASSERT_TRUE(tile && tile->actionInterface());
        EXPECT_EQ(list->indexOfChild(tile), row);
        EXPECT_EQ(tile->parent(), list);
        expectTile(spokenTile(tile), tiles[row]);
        // childAt at the centre of a tile's rectangle must map back to that same tile.
        EXPECT_EQ(list->childAt(tile->rect().center().x(), tile->rect().center().y()), tile);
    }

    // The default action leaves a page out and takes it in again; the toggle action does the same.
    list->child(0)->actionInterface()->doAction(press);
    settle();
    EXPECT_EQ(selected(), 1);
    expectTile(
        spokenTile(list->child(0)), { QAccessible::CheckBox, tiles[0].name, "Left out", true, false, pageActions });
    list->child(0)->actionInterface()->doAction(toggle);
    settle();
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(list->child(0)->state().checked);

    // A file that failed has nothing to toggle; removing it and a page leaves one tile.
    list->child(2)->actionInterface()->doAction(press);
    settle();
    EXPECT_EQ(batch->files().size(), 2u);
    list->child(2)->actionInterface()->doAction("Remove from Batch");
    settle();
    EXPECT_EQ(batch->files().size(), 1u);
    list->child(0)->actionInterface()->doAction("Remove from Batch");
    settle();
    EXPECT_EQ(pages(), 1);
    ASSERT_EQ(list->childCount(), 1);
    // The remaining tile is the former second page, still with the title read at the start.
    expectTile(spokenTile(list->child(0)), tiles[1]);
}

// The tooltip's own window, while one is shown.
QWidget* shownTooltip()
{
    // Qt shows tooltips in a top-level widget of class QTipLabel. This returns null when none is
    // visible.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

TEST_F(LabelGridTest, OnlyTheHoveredRemoveButtonShowsItsTooltip)
{
    makeGrid();
    addRendered("Three", 3);
    mouse(QEvent::MouseMove, grid->boxRect(2).center());
    // Sends a ToolTip help event to the viewport and returns the shown text, or an empty string
    // when no tooltip appeared.
    const auto tooltipAt = [this](const QPoint& point) {
        QHelpEvent help(QEvent::ToolTip, point, grid->viewport()->mapToGlobal(point));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A tooltip fades out after a moment, so the places without one are asked first.
    EXPECT_EQ(tooltipAt(grid->boxRect(2).center()), "");
    EXPECT_EQ(tooltipAt(grid->removeButtonRect(1).center()), "") << "not hovered, so not shown";
    for (const Look look : looks) {
        SCOPED_TRACE(lookName(look).toStdString());
        useLook(look);
        EXPECT_EQ(tooltipAt(grid->removeButtonRect(2).center()), "Remove from the batch");
        QWidget* tip = shownTooltip();
        ASSERT_TRUE(tip);
        EXPECT_GE(tip->width(), tip->sizeHint().width()) << "the whole text fits";
        const QImage shot = saveScreenshot(*tip, "window", "remove-button-tooltip", look);
        const QColor base = tip->palette().color(QPalette::ToolTipBase);
        const QColor text = tip->palette().color(QPalette::ToolTipText);
        // The tooltip's text and base colours must differ in lightness by more than 120 in every
        // look.
        EXPECT_GT(std::abs(base.lightness() - text.lightness()), 120);
        // A pixel 3 in from the right edge, at mid-height, must be the palette's base colour, so
        // the background is painted with it.
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() / 2), base);
        QToolTip::hideText();
        // The next look gets a tooltip of its own.
        EXPECT_TRUE(processUntil([] { return !shownTooltip(); }));
    }
}

// The menu runs an event loop of its own: whatever rebuilds the rows while it is open, an item acts on the
// file and page the menu was opened for, or on nothing once that file is gone.
TEST_F(LabelGridTest, AMenuItemActsOnItsOwnTileWhateverChangedWhileTheMenuWasOpen)
{
    // Each row gives a change made after the menu was filled for the second page, the item then
    // triggered, and what the first file should hold afterwards.
    struct Row {
        const char* name;
        std::function<void(BatchModel&)> change;
        QString item;
        std::set<int> removed;
        std::set<int> skipped;
        std::size_t files;
    };
    const auto removeFirstPage = [](BatchModel& model) { model.remove(model.files()[0].id, 1); };
    // With page 1 removed first, Remove on the menu still removes page 2, which gives {1, 2}.
    // After a redraw at another size, the item still acts on page 2. With the file removed,
    // nothing is left.
    const Row rows[] = {
        { "an earlier page removed", removeFirstPage, "Remove from Batch", { 1, 2 }, {}, 1 },
        { "an earlier page removed, then left out", removeFirstPage, "Leave Out of Print", { 1 }, { 2 }, 1 },
        { "the pages drawn anew at another size",
            [](BatchModel& model) {
                model.setLabel({ 50, 30 });
            },
            "Remove from Batch", { 2 }, {}, 1 },
        { "the pages drawn anew, then left out",
            [](BatchModel& model) {
                model.setLabel({ 50, 30 });
            },
            "Leave Out of Print", {}, { 2 }, 1 },
        { "the file removed", [](BatchModel& model) { model.remove(model.files()[0].id); }, "Remove from Batch", {}, {},
            0 },
    };
    makeGrid();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from an empty batch at 100 × 150 with a fresh three-page file.
        batch->clear();
        batch->setLabel({ 100, 150 });
        addRendered("Three", 3);
        QMenu menu;
        grid->fillContextMenu(1, menu);

        row.change(*batch);
        // Waiting for the render lets redrawn pages replace the old rows before the item fires.
        ASSERT_TRUE(waitUntilRendered(*batch));
        for (QAction* action : menu.actions())
            if (action->text() == row.item)
                action->trigger();
        settle();

        ASSERT_EQ(batch->files().size(), row.files);
        // With the file gone, there are no pages to inspect.
        if (row.files == 0)
            continue;
        EXPECT_EQ(batch->files()[0].removedPages, row.removed);
        EXPECT_EQ(batch->files()[0].skippedPages, row.skipped);
    }
}

// A file's own tile stands for the whole file: its Remove takes the file out, also when the file has
// rendered into pages while the menu was open.
TEST_F(LabelGridTest, RemoveOnAFilesTileRemovesTheFileWhateverItShowsNow)
{
    struct Row {
        const char* name;
        std::function<void(BatchModel&)> change;
        std::vector<std::string> left;
    };
    // The menu is filled for "Long" while it is still preparing. Remove then takes "Long" out
    // however it changed. When "Kept" is removed meanwhile, "Long" still goes, which leaves the
    // batch empty.
    const Row rows[] = {
        { "rendered meanwhile", [](BatchModel&) {}, { "Kept" } },
        { "rendered meanwhile, one of its pages deleted",
            [](BatchModel& model) { model.remove(model.files()[1].id, 2); }, { "Kept" } },
        { "the file removed meanwhile", [](BatchModel& model) { model.remove(model.files()[1].id); }, { "Kept" } },
        { "another file removed meanwhile", [](BatchModel& model) { model.remove(model.files()[0].id); }, {} },
    };
    makeGrid();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        batch->clear();
        addRendered("Kept", 1);
        // Still preparing: the file is read and rendered only once the event loop turns.
        batch->add({ labelFile("Long", 3) });
        ASSERT_EQ(grid->tiles().rowCount(), 2);
        ASSERT_EQ(grid->tiles().tile(1).detail, QStringLiteral("Preparing…"));
        QMenu menu;
        grid->fillContextMenu(1, menu);

        ASSERT_TRUE(waitUntilRendered(*batch));
        row.change(*batch);
        settle();
        // LabelTile::removeTitle is the text of the Remove item.
        for (QAction* action : menu.actions())
            if (action->text() == LabelTile::removeTitle)
                action->trigger();
        settle();

        std::vector<std::string> names;
        for (const BatchFile& file : batch->files())
            names.push_back(file.name);
        EXPECT_EQ(names, row.left);
    }
}

// The current tile is the second page. Space leaves it out, and Delete removes it.
TEST_F(LabelGridTest, TheKeyboardTogglesAndRemovesTheCurrentTile)
{
    makeGrid();
    addRendered("Two", 2);
    grid->setCurrentIndex(grid->tiles().index(1));
    key(Qt::Key_Space);
    EXPECT_EQ(selected(), 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(pages(), 1);
}

// Each name is too wide for one line. The shown title must hold an ellipsis, stay on one line, and
// fit 164 pixels in the application font, the same width as a box. It must keep the first and last
// UTF-16 units of the name.
TEST_F(LabelGridTest, LongRightToLeftAndEmojiNamesAreCutInTheMiddleOnOneLine)
{
    const QString names[] = {
        QString(200, QChar('W')) + "-end",
        QStringLiteral("חשבונית משלוח ללקוח מספר שלוש מאות ועשרים"),
        QStringLiteral("📦📦📦 Shipping label for the order 🚚🚚🚚 with a long tail"),
    };
    for (const QString& name : names) {
        LabelTile tile;
        tile.content = LabelTile::Content::image;
        tile.title = name;
        const QString shown = LabelTileDelegate::shownTitle(tile);
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << name.toStdString();
        EXPECT_FALSE(shown.contains('\n'));
        EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(shown), 164);
        EXPECT_EQ(shown.front(), name.front()) << name.toStdString();
        EXPECT_EQ(shown.back(), name.back()) << name.toStdString();
    }
}

TEST_F(LabelGridTest, ADropOfTwoThousandFilesAddsThemAllInOrder)
{
    // The drop goes to the PrintPane, so the test covers the path from drop to batch to grid.
    auto* pane = new PrintPane(*model, *batch, [] {});
    host(pane);
    QList<QUrl> urls;
    // The zero-padded names, page-0001 to page-2000, make the expected order easy to check.
    for (int i = 1; i <= 2000; ++i) {
        const QString path = QString::fromStdString(folder) + QString("/page-%1.pdf").arg(i, 4, 10, QChar('0'));
        QFile file(path);
        // Opening for writing creates an empty file, and QFile closes it when it goes out of
        // scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);
    // A drag enter is sent before the drop, as in a real drag.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The files reach the batch as the event loop turns, so the test waits for all 2000.
    ASSERT_TRUE(processUntil([&] { return batch->files().size() == 2000; }));
    settle();
    EXPECT_EQ(pane->grid()->tiles().rowCount(), 2000);
    // Every 499th file is checked: indexes 0, 499, 998, 1497 and 1996 must be page-0001,
    // page-0500, page-0999, page-1498 and page-1997.
    for (int i = 0; i < 2000; i += 499)
        EXPECT_EQ(batch->files()[i].name, QString("page-%1").arg(i + 1, 4, 10, QChar('0')).toStdString());
    // The test waits until every dropped file has finished rendering.
    ASSERT_TRUE(waitUntilRendered(*batch));
}

} // namespace
} // namespace dotwren::test
