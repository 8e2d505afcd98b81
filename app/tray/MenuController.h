#pragma once

namespace dotwren {

class MenuBarController;

// The status item's controller, set by the start-up and kept for the life of the process; none while
// the process runs without a status item.
MenuBarController* menuController();
void setMenuController(MenuBarController* controller);

} // namespace dotwren
