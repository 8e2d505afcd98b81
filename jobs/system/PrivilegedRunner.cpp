#include "jobs/system/PrivilegedRunner.h"

#include "core/base/PlatformSlot.h"

#include <unistd.h>

namespace dotwren {

namespace {

// Root runs the command itself; anyone else asks through polkit, whose dismissed prompt exits with 126.
class PolkitRunner : public PrivilegedRunner {
public:
    Setup::ToolResult run(const std::string& command) override
    {
        if (geteuid() == 0)
            return Setup::run("/bin/sh", { "-c", command });
        return Setup::run("/usr/bin/pkexec", { "/bin/sh", "-c", command });
    }

    // As root a status of 126 is the shell's own (a tool that cannot be run), never a prompt.
    bool asksForPassword() const override { return geteuid() != 0; }
};

} // namespace

std::shared_ptr<PrivilegedRunner> PrivilegedRunner::current()
{
    return platformSlot<PrivilegedRunner, PolkitRunner>().get();
}

void PrivilegedRunner::install(std::shared_ptr<PrivilegedRunner> runner)
{
    platformSlot<PrivilegedRunner, PolkitRunner>().set(std::move(runner));
}

} // namespace dotwren
