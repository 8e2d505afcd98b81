#pragma once

#include "jobs/system/Setup.h"

#include <memory>
#include <string>

namespace dotwren {

// Runs a shell command with administrator rights, as the printer queue's installation needs them.
class PrivilegedRunner {
public:
    virtual ~PrivilegedRunner() = default;

    // The command's exit status and output. A runner that asks for a password answers 126 when the
    // user dismissed its prompt; it may wait for the user as long as the prompt is up.
    virtual Setup::ToolResult run(const std::string& command) = 0;
    virtual bool asksForPassword() const = 0;

    // The process-wide runner: /bin/sh for root, else pkexec with polkit's prompt, until another is installed.
    static std::shared_ptr<PrivilegedRunner> current();
    static void install(std::shared_ptr<PrivilegedRunner> runner);
};

} // namespace dotwren
