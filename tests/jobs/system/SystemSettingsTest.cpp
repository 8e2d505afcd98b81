/*
 * Tests which settings program SystemSettings starts for each desktop and recovery, and what
 * happens when none opens. StandInPrograms installs fake programs that keep running, exit with
 * zero or fail at once, and it records the command lines that were started. The candidates depend
 * on XDG_CURRENT_DESKTOP, and the tries stop at the first program that stays up or exits with
 * zero. When every candidate fails or is missing, a line naming what was tried is logged and the
 * registered handler is called once. The printers path ends by opening the CUPS web page with
 * xdg-open.
 */
#include "jobs/system/SystemSettings.h"
#include "core/base/Background.h"
#include "platform/desktop/LinuxDesktopLauncher.h"
#include "tests/support/MainLoop.h"
#include "tests/support/StandInPrograms.h"
#include "tests/support/StderrCapture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {
namespace {

using test::Behaviour;
using test::StandInPrograms;

// This is the last try for printers: the CUPS web interface at localhost port 631.
const std::string printersPage = "xdg-open http://localhost:631/printers/";

struct Row {
    const char* desktop; // nullptr: not set
    std::optional<Recovery> recovery; // none: the printers
    std::map<std::string, Behaviour> installed;
    std::vector<std::string> started;
};

std::string describe(const Row& row)
{
    return std::string(row.desktop ? row.desktop : "no desktop") + ", "
        + (row.recovery ? row.recovery->rawValue() : std::string("printers"));
}

TEST(SystemSettingsTest, OpensTheSettingsProgramOfTheDesktopThatStaysUpOrSucceeds)
{
    using enum Behaviour;
    const Recovery bluetooth = Recovery::openBluetoothSettings;
    // GNOME, Unity and ubuntu:GNOME use gnome-control-center, and exitsWithZero counts as success.
    // KDE uses systemsettings modules, with openPrivacySettings taking the Bluetooth module. XFCE
    // and an unset desktop skip the desktop program, and tryAgain and none start nothing.
    const Row rows[] = {
        { "GNOME", bluetooth, { { "gnome-control-center", keepsRunning }, { "blueman-manager", keepsRunning } },
            { "gnome-control-center bluetooth" } },
        { "GNOME", bluetooth, { { "gnome-control-center", failsAtOnce }, { "blueman-manager", keepsRunning } },
            { "gnome-control-center bluetooth", "blueman-manager" } },
        { "ubuntu:GNOME", bluetooth, { { "gnome-control-center", exitsWithZero }, { "blueman-manager", keepsRunning } },
            { "gnome-control-center bluetooth" } },
        { "Unity", std::nullopt,
            { { "gnome-control-center", failsAtOnce }, { "system-config-printer", failsAtOnce },
                { "xdg-open", exitsWithZero } },
            { "gnome-control-center printers", "system-config-printer", printersPage } },
        { "KDE", bluetooth,
            { { "gnome-control-center", keepsRunning }, { "systemsettings", keepsRunning },
                { "blueman-manager", keepsRunning } },
            { "systemsettings kcm_bluetooth" } },
        { "KDE", Recovery::openPrivacySettings,
            { { "systemsettings", failsAtOnce }, { "blueman-manager", exitsWithZero } },
            { "systemsettings kcm_bluetooth", "blueman-manager" } },
        { "KDE", std::nullopt,
            { { "systemsettings", keepsRunning }, { "system-config-printer", keepsRunning },
                { "xdg-open", exitsWithZero } },
            { "systemsettings kcm_printer_manager" } },
        { "XFCE", bluetooth, { { "gnome-control-center", failsAtOnce }, { "blueman-manager", keepsRunning } },
            { "blueman-manager" } },
        { "XFCE", bluetooth, { { "blueman-manager", failsAtOnce } }, { "blueman-manager" } },
        { "XFCE", std::nullopt,
            { { "gnome-control-center", failsAtOnce }, { "system-config-printer", failsAtOnce },
                { "xdg-open", exitsWithZero } },
            { "system-config-printer", printersPage } },
        { nullptr, std::nullopt,
            { { "gnome-control-center", failsAtOnce }, { "system-config-printer", exitsWithZero },
                { "xdg-open", exitsWithZero } },
            { "system-config-printer" } },
        { nullptr, std::nullopt, { { "xdg-open", exitsWithZero } }, { printersPage } },
        { "GNOME", Recovery::tryAgain, { { "gnome-control-center", keepsRunning } }, {} },
        { "GNOME", Recovery::none, { { "gnome-control-center", keepsRunning } }, {} },
    };
    // The Linux launcher is installed only for this test and set back to nullptr at the end.
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row));
        if (row.desktop)
            setenv("XDG_CURRENT_DESKTOP", row.desktop, 1);
        else
            unsetenv("XDG_CURRENT_DESKTOP");
        const StandInPrograms programs(row.installed);
        if (row.recovery)
            SystemSettings::open(*row.recovery);
        else
            SystemSettings::openPrinters();
        // The tries run as background work, so the test waits for that work first.
        waitForBackgroundWork();
        // The printers' page is opened from the main thread.
        QCoreApplication::processEvents();
        // A program that stayed up may have been counted before its line reached the log.
        test::processUntil([&] { return programs.started().size() >= row.started.size(); });
        EXPECT_EQ(programs.started(), row.started);
    }
    setDesktopLauncher(nullptr);
}

TEST(SystemSettingsTest, WhenNoBluetoothSettingsOpenTheTriesAreLoggedAndTheUserIsTold)
{
    using enum Behaviour;
    struct Case {
        const char* desktop;
        std::map<std::string, Behaviour> installed;
        // The log line, none when a program opened.
        std::optional<std::string> logged;
    };
    // A missing program counts as tried, just like one that fails, and the tried commands are
    // joined with a comma and a space.
    const Case cases[] = {
        { "XFCE", {}, "No settings program opened; tried blueman-manager\n" },
        { "XFCE", { { "blueman-manager", failsAtOnce } }, "No settings program opened; tried blueman-manager\n" },
        { "GNOME", { { "gnome-control-center", failsAtOnce } },
            "No settings program opened; tried gnome-control-center bluetooth, blueman-manager\n" },
        { "KDE", {}, "No settings program opened; tried systemsettings kcm_bluetooth, blueman-manager\n" },
        { "XFCE", { { "blueman-manager", keepsRunning } }, std::nullopt },
    };
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    int told = 0;
    // The handler counts how often the user would be told, and it is cleared after the loop.
    SystemSettings::setBluetoothUnavailableHandler([&] { ++told; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + ", " + std::to_string(c.installed.size()) + " installed");
        setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        const StandInPrograms programs(c.installed);
        told = 0;
        test::StderrCapture log;
        SystemSettings::open(Recovery::openBluetoothSettings);
        waitForBackgroundWork();
        // Processing events for 20 ms gives any main-thread work posted by the tries time to run.
        test::processFor(std::chrono::milliseconds(20));
        const std::string written = log.finish();
        // The user is told exactly once when the log line appears, and not at all when a program
        // stayed up.
        EXPECT_EQ(told, c.logged ? 1 : 0);
        if (c.logged)
            EXPECT_EQ(test::occurrences(written, *c.logged), 1) << written;
        else
            EXPECT_FALSE(test::contains(written, "No settings program opened")) << written;
    }
    SystemSettings::setBluetoothUnavailableHandler({});
    setDesktopLauncher(nullptr);
}

TEST(SystemSettingsTest, WhenNeitherPrinterSettingsNorTheirPageOpenTheUserIsTold)
{
    using enum Behaviour;
    struct Case {
        std::map<std::string, Behaviour> installed;
        bool told;
    };
    // On XFCE the printer tries are system-config-printer and then the CUPS page. The user is told
    // only when neither opens, and the log names the page.
    const Case cases[] = {
        { {}, true },
        { { { "system-config-printer", failsAtOnce } }, true },
        { { { "xdg-open", failsAtOnce } }, true },
        { { { "xdg-open", exitsWithZero } }, false },
        { { { "system-config-printer", keepsRunning } }, false },
    };
    setDesktopLauncher(std::make_shared<LinuxDesktopLauncher>());
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    int told = 0;
    SystemSettings::setPrintersUnavailableHandler([&] { ++told; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.installed.size()) + " installed");
        const StandInPrograms programs(c.installed);
        told = 0;
        test::StderrCapture log;
        SystemSettings::openPrinters();
        waitForBackgroundWork();
        test::processFor(std::chrono::milliseconds(20));
        const std::string written = log.finish();
        EXPECT_EQ(told, c.told ? 1 : 0);
        EXPECT_EQ(test::occurrences(written, "No browser opened http://localhost:631/printers/\n"), c.told ? 1 : 0)
            << written;
    }
    SystemSettings::setPrintersUnavailableHandler({});
    setDesktopLauncher(nullptr);
}

} // namespace
} // namespace dotwren
