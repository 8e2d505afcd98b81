#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace dotwren::test {

// A menu's items as lines: "---" for a separator, "[header]" for a view, the text otherwise, with
// " (disabled)" and " (checked)" where that holds and " >" before a submenu's own lines.
QStringList menuLines(const QMenu& menu);

// The item of that text, searched through the submenus too; null when there is none.
QAction* menuItem(const QMenu& menu, const QString& text);

// Opens the menu as a click on the icon does (it is rebuilt first), then closes it again.
void openMenu(QMenu& menu);

} // namespace dotwren::test
