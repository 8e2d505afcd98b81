#pragma once

#include "jobs/system/DesktopLauncher.h"

namespace dotwren {

// Starts programs in sessions of their own, and opens addresses with the desktop's default handler.
class LinuxDesktopLauncher : public DesktopLauncher {
public:
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    bool openUrl(const std::string& url) override;
};

} // namespace dotwren
