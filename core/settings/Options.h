#pragma once

#include "core/settings/LabelSize.h"
#include "core/settings/PrinterProfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

// Every setting of one run or one print job. Options() gives all defaults.
struct Options {
    std::optional<LabelSize> label;
    LabelSize fallbackLabel { 100, 150 };
    bool trim = true;
    bool autoRotate = true;
    int density = 8;
    int speed = 4;
    int copies = 1;
    int threshold = 155;
    bool dither = false;
    double gapMM = 2.0;
    PrinterProfile profile = PrinterProfile::munbyn;
    std::optional<int> xOffsetOverride;
    std::vector<std::string> names;
    int chunk = 180;
    double pacingMs = 8.0;
    std::optional<std::string> dryRun;
    std::optional<std::string> dryRunDir;
    std::optional<std::string> preview;
    std::uint16_t port = 9100;
    bool headless = false;
    bool showMenu = false;
    std::optional<std::string> demoWizard;
    std::optional<std::string> demoStatus;
    bool demoDark = false;
    std::optional<std::string> demoBatch;
    std::optional<std::string> demoWindow;
    std::vector<std::string> files;
    bool a4 = false;

    // The BITMAP offset in dots: the override when set, else the profile's default.
    int xOffset() const;
    void setXOffset(int dots);

    // One job's options from the persisted settings, read afresh.
    static Options fromSettings();
};

// The process-wide options, set once at start.
Options appOptions();
void setAppOptions(const Options& options);

} // namespace dotwren
