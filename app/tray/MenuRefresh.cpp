/*
 * Compares the shown items past the kept ones with a freshly built list, recursing into submenus.
 * When they match, it copies states onto the existing items; otherwise it replaces them.
 * Replacement moves fresh's submenus and owned actions under the menu, so destroying fresh
 * afterwards leaves them alive.
 */
#include "app/tray/MenuRefresh.h"

#include <QAction>
#include <QMenu>

namespace dotwren {

namespace {

// Compares count, separator, text and whether a submenu exists, recursively. Enabled state,
// tooltip, shortcut and data are left for takeStates to copy.
bool sameItems(const QList<QAction*>& shown, const QList<QAction*>& fresh)
{
    if (shown.size() != fresh.size())
        return false;
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const QAction* was = shown[index];
        const QAction* now = fresh[index];
        if (was->isSeparator() != now->isSeparator() || was->text() != now->text()
            || bool(was->menu()) != bool(now->menu()))
            return false;
        if (was->menu() && !sameItems(was->menu()->actions(), now->menu()->actions()))
            return false;
    }
    return true;
}

void takeStates(const QList<QAction*>& shown, const QList<QAction*>& fresh)
{
    // Relies on sameItems having held: equal sizes and matching submenus at each index, or fresh's
    // lists would be indexed past their end.
    for (qsizetype index = 0; index < shown.size(); ++index) {
        QAction* item = shown[index];
        const QAction* now = fresh[index];
        item->setEnabled(now->isEnabled());
        item->setCheckable(now->isCheckable());
        item->setChecked(now->isChecked());
        item->setToolTip(now->toolTip());
        item->setShortcut(now->shortcut());
        item->setData(now->data());
        if (item->menu())
            takeStates(item->menu()->actions(), now->menu()->actions());
    }
}

} // namespace

void refreshMenu(QMenu& menu, QMenu& fresh, int kept)
{
    const QList<QAction*> shown = menu.actions().mid(kept);
    if (sameItems(shown, fresh.actions())) {
        takeStates(shown, fresh.actions());
        return;
    }
    // A submenu's own item goes with the submenu.
    for (QAction* item : shown) {
        menu.removeAction(item);
        // Only actions this menu owns are deleted; actions owned elsewhere, such as by the
        // controller, are just removed.
        if (item->parent() == &menu)
            delete item;
    }
    // Deleting the old submenus also deletes their own menu actions.
    qDeleteAll(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    for (QAction* item : fresh.actions()) {
        // Submenus keep their popup flags when moved. Actions owned by fresh move to the menu so
        // they survive fresh, and others keep their owner.
        if (QMenu* submenu = item->menu())
            submenu->setParent(&menu, submenu->windowFlags());
        else if (item->parent() == &fresh)
            item->setParent(&menu);
        menu.addAction(item);
    }
}

} // namespace dotwren
