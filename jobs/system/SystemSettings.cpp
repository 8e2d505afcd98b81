#include "jobs/system/SystemSettings.h"

#include "jobs/system/DesktopLauncher.h"

#include <string>
#include <vector>

namespace dotwren {

namespace {

struct Program {
    std::string name;
    std::vector<std::string> arguments;
};

// The first of the desktops' own settings programs that starts wins.
bool startFirst(const std::vector<Program>& programs)
{
    const std::shared_ptr<DesktopLauncher> launcher = desktopLauncher();
    if (!launcher)
        return false;
    for (const Program& program : programs)
        if (launcher->startProgram(program.name, program.arguments))
            return true;
    return false;
}

} // namespace

void SystemSettings::open(Recovery recovery)
{
    if (recovery != Recovery::openBluetoothSettings && recovery != Recovery::openPrivacySettings)
        return;
    startFirst({ { "gnome-control-center", { "bluetooth" } }, { "systemsettings", { "kcm_bluetooth" } },
        { "blueman-manager", {} } });
}

void SystemSettings::openPrinters()
{
    if (startFirst({ { "gnome-control-center", { "printers" } }, { "system-config-printer", {} } }))
        return;
    if (const std::shared_ptr<DesktopLauncher> launcher = desktopLauncher())
        launcher->openUrl("http://localhost:631/printers/");
}

} // namespace dotwren
