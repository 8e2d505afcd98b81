#pragma once

class QMessageBox;

namespace dotwren {

// The small alert for a desktop where no Bluetooth settings program opened: what to open instead.
// It does not wait for an answer; asked again while it is up, it comes to the front.
QMessageBox* showBluetoothSettingsAlert();

} // namespace dotwren
