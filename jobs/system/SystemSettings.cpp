#include "jobs/system/SystemSettings.h"

#include "core/base/Background.h"
#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "jobs/system/DesktopLauncher.h"

#include <cstdlib>
#include <functional>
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

// CUPS's own page of the printers, for a desktop without a printer settings program.
constexpr char printersPage[] = "http://localhost:631/printers/";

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

// Run on the main thread when nothing opened, one per pane.
std::function<void()>& unavailableHandler(Pane pane)
{
    static std::function<void()> handlers[2];
    return handlers[pane == Pane::bluetooth ? 0 : 1];
}

void tellUnavailable(Pane pane)
{
    if (unavailableHandler(pane))
        unavailableHandler(pane)();
}

std::string commandLine(const Program& program)
{
    std::string line = program.name;
    for (const std::string& argument : program.arguments)
        line += " " + argument;
    return line;
}

void logNoneOpened(const std::vector<Program>& programs)
{
    std::string tried;
    for (const Program& program : programs)
        tried += (tried.empty() ? "" : ", ") + commandLine(program);
    say("No settings program opened; tried " + tried);
}

// Each try may wait a moment to see whether the program stays up, so the tries run off the caller's
// thread, the last resort after them; when nothing opened, the user is told on the main thread.
void openFirst(Pane pane, std::function<bool(DesktopLauncher&)> lastResort)
{
    const std::shared_ptr<DesktopLauncher> launcher = desktopLauncher();
    if (!launcher)
        return;
    runInBackground(
        "dotwren.launch", [launcher, pane, programs = programsFor(pane), lastResort = std::move(lastResort)] {
            for (const Program& program : programs)
                if (launcher->startProgram(program.name, program.arguments))
                    return;
            logNoneOpened(programs);
            if (lastResort && lastResort(*launcher))
                return;
            runOnMain([pane] { tellUnavailable(pane); });
        });
}

} // namespace

void SystemSettings::open(Recovery recovery)
{
    if (recovery != Recovery::openBluetoothSettings && recovery != Recovery::openPrivacySettings)
        return;
    openFirst(Pane::bluetooth, {});
}

void SystemSettings::openPrinters()
{
    openFirst(Pane::printers, [](DesktopLauncher& launcher) {
        if (launcher.openUrl(printersPage))
            return true;
        say(std::string("No browser opened ") + printersPage);
        return false;
    });
}

void SystemSettings::setBluetoothUnavailableHandler(std::function<void()> handler)
{
    unavailableHandler(Pane::bluetooth) = std::move(handler);
}

void SystemSettings::setPrintersUnavailableHandler(std::function<void()> handler)
{
    unavailableHandler(Pane::printers) = std::move(handler);
}

} // namespace dotwren
