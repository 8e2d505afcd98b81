/*
 * Holds the process-wide controller in a function-local static QPointer, so menuController()
 * returns null once that controller is destroyed.
 */
#include "app/tray/MenuController.h"

#include "app/tray/MenuBarController.h"

#include <QPointer>

namespace dotwren {

namespace {

QPointer<MenuBarController>& held()
{
    static QPointer<MenuBarController> controller;
    return controller;
}

} // namespace

MenuBarController* menuController() { return held(); }

void setMenuController(MenuBarController* controller) { held() = controller; }

} // namespace dotwren
