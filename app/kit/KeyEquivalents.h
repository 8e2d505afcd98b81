#pragma once

#include <QKeySequence>
#include <QList>

class QWidget;

namespace dotwren {

// The status menu's key equivalents: Ctrl+O "Open Dotwren", Ctrl+P "Print Files…", Ctrl+, "Settings…" and
// Ctrl+Q "Quit Dotwren". A menu item's own key works nowhere, not even in its open menu, so they are bound
// on each of our windows and on the open menu and its submenus, and work while that one is active. A key that the
// window gives a meaning of its own is left out there.
void bindKeyEquivalents(QWidget& window, const QList<QKeySequence>& leftOut = {});

} // namespace dotwren
