#pragma once

#include <QString>

namespace dotwren::test {

// The value of a key in this build's desktop file; empty when the key or the file is missing.
QString desktopEntry(const QString& key);

} // namespace dotwren::test
