#include "app/start/SettingsAlerts.h"

#include <QMessageBox>
#include <QPointer>

namespace dotwren {

namespace {

QMessageBox* showKept(QPointer<QMessageBox>& shown, const QString& text, const QString& informative)
{
    // Closing only hides it.
    if (!shown) {
        shown = new QMessageBox;
        shown->setWindowTitle("Dotwren");
        shown->setIcon(QMessageBox::Information);
        shown->setStandardButtons(QMessageBox::Ok);
    }
    shown->setText(text);
    shown->setInformativeText(informative);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

} // namespace

QMessageBox* showBluetoothSettingsAlert()
{
    static QPointer<QMessageBox> shown;
    return showKept(shown, "Bluetooth settings didn’t open",
        "Open your desktop’s Bluetooth settings yourself, or install Blueman. To turn Bluetooth on in a "
        "terminal, run “bluetoothctl power on”.");
}

QMessageBox* showPrinterSettingsAlert()
{
    static QPointer<QMessageBox> shown;
    return showKept(shown, "Printer settings didn’t open",
        "Open your desktop’s printer settings yourself, install system-config-printer, or open "
        "http://localhost:631/printers/ in a web browser. To list the printers in a terminal, run “lpstat -v”.");
}

QMessageBox* showSettingsNotSavedAlert(const std::string& path, const std::string& reason)
{
    static QPointer<QMessageBox> shown;
    return showKept(shown, "Your change wasn’t saved",
        QStringLiteral("Dotwren couldn’t write its settings to %1: %2. Make sure the file and its folder can be "
                       "written, then make the change again.")
            .arg(QString::fromStdString(path), QString::fromStdString(reason)));
}

} // namespace dotwren
