#pragma once

class QMenu;

namespace dotwren {

// Brings a shown menu up to date with one built afresh, past its first `kept` items. While both hold the
// same items (texts, separators and submenus alike) the menu keeps its own and takes over only their
// states, so that a panel showing it over D-Bus keeps the item ids it fetched; otherwise it takes the new
// items over.
void refreshMenu(QMenu& menu, QMenu& fresh, int kept);

} // namespace dotwren
