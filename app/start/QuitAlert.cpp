/*
 * Runs a modal warning with Cancel and a destructive Quit button and reports whether Quit was
 * clicked.
 */
#include "app/start/QuitAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace dotwren {

bool askToQuitWhilePrinting()
{
    QMessageBox alert;
    alert.setWindowTitle("Dotwren");
    alert.setIcon(QMessageBox::Warning);
    alert.setText("Quit Dotwren while a label is printing?");
    alert.setInformativeText("The label stops printing, and other apps can’t print to the label printer until you "
                             "open Dotwren again.");
    QPushButton* cancel = alert.addButton("Cancel", QMessageBox::RejectRole);
    QPushButton* quit = alert.addButton("Quit and Stop Printing", QMessageBox::DestructiveRole);
    alert.setDefaultButton(cancel);
    alert.setEscapeButton(cancel);
    // Shown, raised and activated before exec so the alert comes to the front above the other
    // windows.
    alert.show();
    alert.raise();
    alert.activateWindow();
    alert.exec();
    // Any other way of closing the alert counts as Cancel; only the Quit button returns true.
    return alert.clickedButton() == quit;
}

} // namespace dotwren
