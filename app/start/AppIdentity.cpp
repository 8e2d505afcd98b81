#include "app/start/AppIdentity.h"

#include "core/base/Version.h"

#include <QGuiApplication>

namespace dotwren {

void nameApplication()
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(appId.data(), static_cast<qsizetype>(appId.size())));
    // The display name follows the application's name. Set on its own, Qt would add it to every window
    // title ("Print labels — Dotwren").
    QGuiApplication::setApplicationName(QStringLiteral("Dotwren"));
}

} // namespace dotwren
