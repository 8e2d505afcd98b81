/*
 * Each alert keeps its own static QPointer for showKeptAlert, and names the path or address so the
 * user can open it by hand.
 */
#include "app/tray/OpenFailedAlerts.h"

#include "app/kit/KeptAlert.h"

namespace dotwren {

QMessageBox* showLogNotOpenedAlert(const QString& path)
{
    static QPointer<QMessageBox> shown;
    return showKeptAlert(shown, QMessageBox::Warning, "The log didn’t open",
        QStringLiteral("No program on this computer opens it. Open %1 with a text editor.").arg(path));
}

QMessageBox* showPageNotOpenedAlert(const QString& address)
{
    static QPointer<QMessageBox> shown;
    return showKeptAlert(shown, QMessageBox::Warning, "The page didn’t open",
        QStringLiteral("No web browser opened it. Open %1 in a web browser.").arg(address));
}

} // namespace dotwren
