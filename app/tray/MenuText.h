#pragma once

#include <QString>

namespace dotwren {

// A menu item's text as given to the menu: menus read "&" as the mark of a keyboard mnemonic, so a
// plain one ("Privacy & Security") is doubled to be shown as it is.
inline QString menuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace dotwren
