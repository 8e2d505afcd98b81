#pragma once

#include <string>

class QMessageBox;

namespace dotwren {

// Shown when none of the desktop's settings programs opened, saying what to open instead. Each is made
// once and kept: asking again while it is open shows the same alert.
QMessageBox* showBluetoothSettingsAlert();
QMessageBox* showPrinterSettingsAlert();

// Shown when a setting the user changed did not reach the settings file, with the file and the reason;
// the change is undone by then.
QMessageBox* showSettingsNotSavedAlert(const std::string& path, const std::string& reason);

} // namespace dotwren
