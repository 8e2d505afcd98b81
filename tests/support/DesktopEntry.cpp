/*
 * Scans this build's desktop file line by line and gives what follows the key and its equals sign
 * on the first line that starts with them.
 */
#include "tests/support/DesktopEntry.h"

#include <QFile>

namespace dotwren::test {

QString desktopEntry(const QString& key)
{
    QFile file(DOTWREN_DESKTOP_FILE);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return {};
}

} // namespace dotwren::test
