#include "app/wizard/WizardWindow.h"

namespace dotwren {

WizardWindow& WizardWindow::shared()
{
    static WizardWindow* const window = new WizardWindow;
    return *window;
}

} // namespace dotwren
