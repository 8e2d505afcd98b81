/*
 * Each alert keeps its own static QPointer, which showKeptAlert is given so it can show the same
 * alert again. Qt clears the pointer when the alert is destroyed, so a later call makes a new one.
 */
#include "app/start/SettingsAlerts.h"

#include "app/kit/KeptAlert.h"

namespace dotwren {

namespace {

// The settings-program alerts are informational; the not-saved alert calls showKeptAlert directly
// with a warning icon.
QMessageBox* showKept(QPointer<QMessageBox>& shown, const QString& text, const QString& informative)
{
    return showKeptAlert(shown, QMessageBox::Information, text, informative);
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
    // Both placeholders are filled in one arg call, so a % in the path is never read as a
    // placeholder for the reason.
    return showKeptAlert(shown, QMessageBox::Warning, "Your change wasn’t saved",
        QStringLiteral("Dotwren couldn’t write %1: %2. The setting is back to what it was; make the change "
                       "again once that is fixed.")
            .arg(QString::fromStdString(path), QString::fromStdString(reason)));
}

} // namespace dotwren
