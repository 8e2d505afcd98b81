/*
 * Builds the usage text from a fixed list of lines, with the program name and version leading the
 * first one.
 */
#include "jobs/cli/HelpText.h"

#include "core/base/Version.h"

#include <array>

namespace dotwren {

std::string helpText()
{
    // Adding a line means raising the 19: a surplus initializer does not compile, and a missing
    // one leaves a null entry that std::string cannot be built from.
    static constexpr std::array<const char*, 19> lines {
        " · Bluetooth label printing for MUNBYN and Phomemo",
        "",
        "  dotwren                  start the tray app (done automatically at login)",
        "  dotwren print FILE...    print PDFs or images, one label per page",
        "  dotwren test             print a test label",
        "  dotwren selftest         make the printer print its self-test page",
        "  dotwren scan             list nearby Bluetooth devices",
        "",
        "Print options:",
        "  --profile NAME     munbyn-itpp130b, phomemo-pm241bt, phomemo-d520bt",
        "                     Phomemo support is experimental; pair in Settings first.",
        "  --label 100x150    label size in mm (or 4x6in)",
        "  --density N        print density 1-15",
        "  --speed N          print speed 1-6",
        "  --copies N         number of copies",
        "  --no-trim          don't crop white margins",
        "  --dither           dithering, for photos",
        "  --dry-run FILE     write the TSPL commands to a file instead of printing",
        "  --preview FILE     save a PNG preview of what would be printed",
    };
    std::string text = "dotwren " + std::string(appVersion);
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + std::string(lines[i]);
    return text;
}

} // namespace dotwren
