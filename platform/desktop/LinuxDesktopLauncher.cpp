#include "platform/desktop/LinuxDesktopLauncher.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace dotwren {

bool LinuxDesktopLauncher::startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(path, list);
}

bool LinuxDesktopLauncher::openUrl(const std::string& url)
{
    const QUrl address(QString::fromStdString(url));
    // The desktop services need the GUI application; the command line has none and asks xdg-open.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QDesktopServices::openUrl(address);
    return startProgram("xdg-open", {address.toString().toStdString()});
}

} // namespace dotwren
