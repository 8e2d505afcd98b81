#include "app/start/CantStartAlert.h"

#include <QMessageBox>

namespace dotwren {

void showCantStartAlert(const std::string& message)
{
    QMessageBox alert;
    alert.setWindowTitle("Dotwren");
    alert.setIcon(QMessageBox::Critical);
    alert.setText("Dotwren can’t start");
    alert.setInformativeText(QString::fromStdString(message));
    alert.setStandardButtons(QMessageBox::Ok);
    // It is the application's only window: nothing of ours covers it, and other windows should not either.
    alert.setWindowFlag(Qt::WindowStaysOnTopHint);
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
}

} // namespace dotwren
