/*
 * Helps tests read and drive a QMenu. menuLines flattens the menu to text lines for comparison,
 * menuItem finds an action by its text, and openMenu shows the menu and hides it again.
 */
#include "tests/support/TrayMenu.h"

#include "tests/support/MainLoop.h"

#include <QMenu>
#include <QWidgetAction>

namespace dotwren::test {

QStringList menuLines(const QMenu& menu)
{
    QStringList lines;
    for (QAction* item : menu.actions()) {
        if (item->isSeparator()) {
            lines << "---";
            continue;
        }
        // A widget action shows its own widget, so it gets a fixed marker instead of its text, and
        // it never gets the disabled mark.
        QString line = qobject_cast<QWidgetAction*>(item) ? QStringLiteral("[header]") : item->text();
        if (!item->isEnabled() && !qobject_cast<QWidgetAction*>(item))
            line += " (disabled)";
        if (item->isChecked())
            line += " (checked)";
        lines << line;
        // A submenu's lines follow its item, with one prefix added per level: two levels deep
        // reads " >  > x".
        if (item->menu())
            for (const QString& inner : menuLines(*item->menu()))
                lines << " > " + inner;
    }
    return lines;
}

QAction* menuItem(const QMenu& menu, const QString& text)
{
    for (QAction* item : menu.actions()) {
        // The search is depth first, so the first match in menu order wins, and an item comes
        // before its submenu's contents.
        if (item->text() == text && !item->isSeparator())
            return item;
        if (item->menu())
            if (QAction* inner = menuItem(*item->menu(), text))
                return inner;
    }
    return nullptr;
}

void openMenu(QMenu& menu)
{
    menu.popup(QPoint(0, 0));
    // popup only starts the showing. Waiting until the menu is visible lets the work done on
    // showing run before hide.
    processUntil([&] { return menu.isVisible(); });
    menu.hide();
}

} // namespace dotwren::test
