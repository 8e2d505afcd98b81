#include "app/window/PrintPane.h"
#include "app/window/batch/LabelGrid.h"
#include "tests/support/AccessibleEvents.h"
#include "tests/support/PrintWindowTest.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// The grid in the Print pane, which takes the batch's changes over in a later turn of the event loop, as
// in the window.
class LabelGridFocusTest : public PrintWindowTest {
protected:
    void makePane(int pages)
    {
        auto* pane = new PrintPane(*model, *batch, [] {});
        QWidget& window = host(pane);
        addRendered("Labels", pages);
        grid = pane->findChild<LabelGrid*>();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus(Qt::TabFocusReason);
        settle();
    }

    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(grid); }
    QString tileName(int row) const { return list()->child(row)->text(QAccessible::Name); }

    void press(int key)
    {
        QTest::keyClick(grid, static_cast<Qt::Key>(key));
        settle();
    }

    LabelGrid* grid = nullptr;
};

// The checked-state change is heard once the tile shows it, with the state the tile has now.
TEST_F(LabelGridFocusTest, SpaceTellsTheScreenReaderTheTilesNewState)
{
    makePane(2);
    grid->setCurrentIndex(grid->tiles().index(1));
    for (const bool checked : { false, true, false }) {
        SCOPED_TRACE(checked);
        AccessibleEvents heard;
        press(Qt::Key_Space);
        const auto changes = heard.of(QAccessible::StateChanged);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].object, grid);
        EXPECT_EQ(changes[0].child, 1);
        EXPECT_EQ(changes[0].checked, checked);
        EXPECT_EQ(list()->child(1)->state().checked, checked);
    }
    EXPECT_EQ(list()->child(1)->role(), QAccessible::CheckBox);
}

// Delete, the tile's own action and its context menu's "Remove from Batch" leave the next tile current (the
// one before at the end), heard as the new focus; Space and Delete go on working on it.
TEST_F(LabelGridFocusTest, RemovingATileKeepsACurrentTileAndSaysWhichOneItIs)
{
    makePane(5);
    const QStringList names { tileName(0), tileName(1), tileName(2), tileName(3), tileName(4) };
    enum class Way { key, action, menu };
    const struct {
        int current;
        Way way;
        int next;
        QString nextName;
        int left;
    } removals[] = {
        { 1, Way::key, 1, names[2], 4 },
        { 3, Way::key, 2, names[3], 3 },
        { 0, Way::menu, 0, names[2], 2 },
        { 0, Way::action, 0, names[3], 1 },
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.nextName.toStdString());
        grid->setCurrentIndex(grid->tiles().index(removal.current));
        AccessibleEvents heard;
        switch (removal.way) {
        case Way::key:
            press(Qt::Key_Delete);
            break;
        case Way::action:
            list()->child(removal.current)->actionInterface()->doAction("Remove from Batch");
            break;
        case Way::menu: {
            QMenu menu;
            grid->fillContextMenu(removal.current, menu);
            for (QAction* item : menu.actions())
                if (item->text() == "Remove from Batch")
                    item->trigger();
            break;
        }
        }
        settle();
        ASSERT_EQ(grid->tiles().rowCount(), removal.left);
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->currentIndex().row(), removal.next);
        EXPECT_EQ(tileName(removal.next), removal.nextName);
        QAccessibleInterface* focused = list()->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), removal.nextName);
        EXPECT_TRUE(heard.focusAnnounced(grid, removal.next));
    }

    // The keyboard still acts on the current tile.
    press(Qt::Key_Space);
    EXPECT_EQ(batch->selectedCount(), 0);
    press(Qt::Key_Delete);
    EXPECT_EQ(grid->tiles().rowCount(), 0);
}

// Tabbed into, the grid's current tile is what the screen reader is told last has the focus.
TEST_F(LabelGridFocusTest, TabbingIntoTheGridEndsOnItsCurrentTile)
{
    makePane(3);
    grid->setCurrentIndex(grid->tiles().index(1));
    grid->clearFocus();
    settle();
    AccessibleEvents heard;
    grid->setFocus(Qt::TabFocusReason);
    settle();
    const auto focus = heard.of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().object, grid);
    EXPECT_EQ(focus.back().child, 1);
    EXPECT_EQ(focus.back().name, tileName(1));
    EXPECT_TRUE(focus.back().focused);
}

// Files added meanwhile, as a second start hands them over, rebuild the tiles: the current one stays
// current, and Space still acts on it.
TEST_F(LabelGridFocusTest, AddedFilesLeaveTheCurrentTileCurrent)
{
    makePane(3);
    grid->setCurrentIndex(grid->tiles().index(1));
    const QString current = tileName(1);
    addRendered("More", 2);
    settle();
    ASSERT_EQ(grid->tiles().rowCount(), 5);
    EXPECT_TRUE(grid->hasFocus());
    ASSERT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(tileName(1), current);
    press(Qt::Key_Space);
    EXPECT_FALSE(list()->child(1)->state().checked);
}

} // namespace
} // namespace dotwren::test
