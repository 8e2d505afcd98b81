#pragma once

#include <QString>

class QMessageBox;

namespace dotwren {

// Shown when the desktop's opener found nothing to open the log (or its folder) with, naming it so
// that it can be opened by hand.
QMessageBox* showLogNotOpenedAlert(const QString& path);

// Shown when no browser opened one of the Help menu's web pages.
QMessageBox* showPageNotOpenedAlert(const QString& address);

} // namespace dotwren
