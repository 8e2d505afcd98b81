#include "platform/desktop/LinuxDesktopLauncher.h"
#include "tests/support/StandInPrograms.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace dotwren {
namespace {

using test::Behaviour;

// Every line of the log text starts with a time stamp "[yyyy-MM-dd HH:mm:ss]".
bool onlyTimeStampedLines(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.size() < 21 || line[0] != '[' || line[20] != ']')
            return false;
    return true;
}

// Programs that Dotwren starts never write into its log, which is its standard error: what a failed
// one said is logged under its name, and what one that stays up says is dropped.
TEST(ChildOutputTest, AProgramsOutputReachesTheLogOnlyAsDotwrensLinesWhenItFailed)
{
    struct Row {
        Behaviour behaviour;
        bool opened;
        bool complaintLogged;
    };
    const Row rows[] = {
        { Behaviour::complainsAndFails, false, true },
        { Behaviour::chattersAndKeepsRunning, true, false },
        { Behaviour::exitsWithZero, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.behaviour));
        const test::StandInPrograms programs({ { "xdg-open", row.behaviour } });
        test::StderrCapture log;
        EXPECT_EQ(LinuxDesktopLauncher().openUrl("file:///tmp/dotwren.log"), row.opened);
        const std::string written = log.finish();
        EXPECT_TRUE(onlyTimeStampedLines(written)) << written;
        EXPECT_FALSE(test::contains(written, "Gtk-WARNING")) << written;
        EXPECT_FALSE(test::contains(written, "terminate called")) << written;
        EXPECT_EQ(test::occurrences(written, "] xdg-open: " + test::complaint("xdg-open") + "\n"),
            row.complaintLogged ? 1 : 0)
            << written;
    }
}

} // namespace
} // namespace dotwren
