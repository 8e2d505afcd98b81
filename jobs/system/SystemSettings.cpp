#include "jobs/system/SystemSettings.h"

#include "core/base/MainQueue.h"
#include "jobs/system/DesktopLauncher.h"

#include <QThreadPool>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dotwren {

namespace {

struct Program {
    std::string name;
    std::vector<std::string> arguments;
};

enum class Pane { bluetooth, printers };

// The settings program of the desktop the session names (XDG_CURRENT_DESKTOP, a list such as
// "ubuntu:GNOME"); outside GNOME gnome-control-center refuses to run, and the others are no better.
std::optional<Program> desktopsOwn(Pane pane)
{
    const char* names = std::getenv("XDG_CURRENT_DESKTOP");
    std::istringstream list(names ? names : "");
    for (std::string desktop; std::getline(list, desktop, ':');) {
        if (desktop == "GNOME" || desktop == "Unity")
            return Program { "gnome-control-center", { pane == Pane::bluetooth ? "bluetooth" : "printers" } };
        if (desktop == "KDE")
            return Program { "systemsettings", { pane == Pane::bluetooth ? "kcm_bluetooth" : "kcm_printer_manager" } };
    }
    return std::nullopt;
}

// The desktop's own program first, then the one that runs on any desktop.
std::vector<Program> programsFor(Pane pane)
{
    std::vector<Program> programs;
    if (std::optional<Program> own = desktopsOwn(pane))
        programs.push_back(*own);
    programs.push_back(
        pane == Pane::bluetooth ? Program { "blueman-manager", {} } : Program { "system-config-printer", {} });
    return programs;
}

// Each try may wait a moment to see whether the program stays up, so the tries run off the caller's
// thread; the address, when no program opened, is handed to the desktop on the main thread.
void openFirst(std::vector<Program> programs, std::optional<std::string> fallbackUrl = std::nullopt)
{
    const std::shared_ptr<DesktopLauncher> launcher = desktopLauncher();
    if (!launcher)
        return;
    QThreadPool::globalInstance()->start([launcher, programs = std::move(programs), fallbackUrl] {
        for (const Program& program : programs)
            if (launcher->startProgram(program.name, program.arguments))
                return;
        if (fallbackUrl)
            runOnMain([launcher, url = *fallbackUrl] { launcher->openUrl(url); });
    });
}

} // namespace

void SystemSettings::open(Recovery recovery)
{
    if (recovery != Recovery::openBluetoothSettings && recovery != Recovery::openPrivacySettings)
        return;
    openFirst(programsFor(Pane::bluetooth));
}

void SystemSettings::openPrinters() { openFirst(programsFor(Pane::printers), "http://localhost:631/printers/"); }

} // namespace dotwren
