/*
 * Shows one Bluetooth-settings alert, made on the first call and reused after, brought to the
 * front on each call without waiting for an answer.
 */
#include "app/start/BluetoothSettingsAlert.h"

#include <QMessageBox>
#include <QPointer>

namespace dotwren {

QMessageBox* showBluetoothSettingsAlert()
{
    // Made once and kept: closing only hides it.
    static QPointer<QMessageBox> shown;
    // The QPointer turns null if the box is deleted, so a deleted box is made again instead of
    // used.
    if (!shown) {
        shown = new QMessageBox;
        shown->setWindowTitle("Dotwren");
        shown->setIcon(QMessageBox::Information);
        shown->setText("Bluetooth settings didn’t open");
        shown->setInformativeText("Open your desktop’s Bluetooth settings yourself, or install Blueman. To turn "
                                  "Bluetooth on in a terminal, run “bluetoothctl power on”.");
        shown->setStandardButtons(QMessageBox::Ok);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

} // namespace dotwren
