#pragma once

#include <QMessageBox>
#include <QPointer>

namespace dotwren {

// Shows the alert kept in `shown`, made on first use: closing only hides it, and asking again while it
// is open shows the same alert with the new texts.
QMessageBox* showKeptAlert(
    QPointer<QMessageBox>& shown, QMessageBox::Icon icon, const QString& text, const QString& informative);

} // namespace dotwren
