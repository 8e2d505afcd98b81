#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dotwren {

// Starts the desktop's own programs and opens addresses; the desktop implementation lives in platform/.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;

    // True when the program was found and started and, a moment later, is still running or has exited
    // with status 0; it may wait that moment. Its output never reaches standard error (the log):
    // what it wrote before it failed is logged under its name, line by line.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Starts xdg-open with the address as startProgram starts a program: true when it found a handler.
    virtual bool openUrl(const std::string& url) = 0;
};

// The process-wide launcher, installed once at start; none until then.
std::shared_ptr<DesktopLauncher> desktopLauncher();
void setDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher);

} // namespace dotwren
