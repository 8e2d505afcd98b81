/*
 * Keeps one message box per QPointer: it is made on first use, and every call sets new texts and
 * brings the box to the front.
 */
#include "app/kit/KeptAlert.h"

namespace dotwren {

QMessageBox* showKeptAlert(
    QPointer<QMessageBox>& shown, QMessageBox::Icon icon, const QString& text, const QString& informative)
{
    // The QPointer becomes null when the box is deleted, so a new box is made after that; closing
    // only hides it.
    if (!shown) {
        shown = new QMessageBox;
        shown->setWindowTitle("Dotwren");
        shown->setStandardButtons(QMessageBox::Ok);
    }
    shown->setIcon(icon);
    shown->setText(text);
    shown->setInformativeText(informative);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

} // namespace dotwren
