#include "core/base/FileBytes.h"
#include "jobs/system/Setup.h"
#include "platform/desktop/LinuxDesktopLauncher.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace dotwren {
namespace {

// The mask of ignored signals in a line "SigIgn:\t0000000000001000" of /proc/<pid>/status.
unsigned long long ignoredSignals(const std::string& status)
{
    const std::string key = "SigIgn:";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? ~0ULL : std::stoull(status.substr(at + key.size()), nullptr, 16);
}

bool ignores(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1; }

// The process ignores SIGPIPE, as every main has it; a program it starts must not inherit that, or a
// shell pipeline in it would go on writing into a closed pipe.
TEST(ChildSignalsTest, EveryLauncherStartsItsProgramWithSigpipeAtItsDefault)
{
    struct sigaction current { };
    sigaction(SIGPIPE, nullptr, &current);
    ASSERT_EQ(current.sa_handler, SIG_IGN);

    const std::string written = QDir::homePath().toStdString() + "/status";
    const std::string script = "grep SigIgn /proc/self/status > " + written;
    struct Row {
        const char* launcher;
        std::function<bool()> start;
    };
    const Row rows[] = {
        { "system tools (lpstat, lpadmin, pkexec)",
            [&] {
                return Setup::run("/bin/sh", { "-c", script }).status == 0;
            } },
        { "desktop programs",
            [&] {
                return LinuxDesktopLauncher().startProgram("sh", { "-c", script });
            } },
    };
    for (const Row& row : rows) {
        std::remove(written.c_str());
        ASSERT_TRUE(row.start()) << row.launcher;
        const std::vector<std::uint8_t> bytes = readFileBytes(written);
        const unsigned long long mask = ignoredSignals(std::string(bytes.begin(), bytes.end()));
        EXPECT_FALSE(ignores(mask, SIGPIPE)) << row.launcher << ": " << std::hex << mask;
    }
}

} // namespace
} // namespace dotwren
