/*
 * Runs the built program as a child process and checks where its log goes. With a terminal as
 * standard error, the log stays on the terminal and no log file appears. With a pipe, the log goes
 * to the file, which starts over only when it is above one million bytes. When the log's folder
 * cannot be made, the log falls back to standard error.
 */
#include "tests/support/AppLogFile.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TerminalProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace dotwren::test {
namespace {

// Where the real application's log goes, by what its standard error is and what lies at the log's place.

void write(const std::string& path, const std::string& text)
{
    // Making the parent folder lets a row plant a log file before the program starts.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the byte count exact, which the size rows depend on.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AppLogFileTest, StartedFromATerminalTheLogStaysOnTheTerminal)
{
    PrivateBus bus;
    TerminalProcess app(DOTWREN_BINARY, { "app", "--port", "0" });
    // Waiting for the listening line shows start-up is over before the file's absence is checked.
    ASSERT_TRUE(app.waitForText("] " + listeningLead)) << app.output();
    EXPECT_FALSE(AppLogFile().exists());
    EXPECT_EQ(occurrences(app.output(), started), 0) << app.output();
}

// Started with a pipe (as from the desktop) the log goes to the file, which is deleted first once above
// 1,000,000 bytes.
TEST(AppLogFileTest, StartedWithAPipeTheLogGoesToTheFile)
{
    const AppLogFile log;
    // 999,999 x's plus a newline make exactly 1,000,000 bytes, and one more x in front makes
    // 1,000,001.
    const std::string oneMillion = std::string(999'999, 'x') + "\n";
    struct Row {
        const char* name;
        std::function<void()> prepare;
        // The file's first bytes, kept from before.
        std::string kept;
        bool toFile;
    };
    // At 1,000,000 bytes the old text stays and this run is added after it; at 1,000,001 the file
    // starts over, so kept is empty.
    const Row rows[] = {
        { "no log yet", [] {}, "", true },
        { "1,000,000 bytes", [&] { write(log.path(), oneMillion); }, oneMillion, true },
        { "1,000,001 bytes", [&] { write(log.path(), "x" + oneMillion); }, "", true },
        { "the log folder's path taken by a plain file",
            [&] { write(std::filesystem::path(log.path()).parent_path().string(), "not a folder\n"); }, "", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing the whole folder gives each row a clean start before its own preparation.
        std::filesystem::remove_all(std::filesystem::path(log.path()).parent_path());
        row.prepare();
        PrivateBus bus;
        ServeProcess app(DOTWREN_BINARY, { "app", "--port", "0" });
        if (row.toFile) {
            // On failure only this run's part of the file is printed, not the million kept bytes.
            ASSERT_TRUE(log.waitFor("] " + listeningLead)) << log.text().substr(row.kept.size()) << app.log();
            app.terminate();
            // When the file takes the log, nothing reaches the pipe.
            EXPECT_EQ(app.log(), "");
            const std::string text = log.text();
            ASSERT_TRUE(text.starts_with(row.kept));
            // Cutting off the kept prefix leaves only this run's lines, and the first of them must
            // be the start line.
            const std::string run = text.substr(row.kept.size());
            EXPECT_TRUE(isOneLogLine(run.substr(0, run.find('\n') + 1), started)) << run;
            const std::vector<std::uint16_t> ports = listenedPorts(run);
            // Exactly one port must be logged, so the search for its listening line below has one
            // answer.
            ASSERT_EQ(ports.size(), 1u) << run;
            EXPECT_NE(run.find("] " + listening(ports.front()) + "\n"), std::string::npos) << run;
        } else {
            // A plain file where the folder belongs stops the folder from being made. The log then
            // stays on standard error, with the start line first, and the folder never appears.
            ASSERT_NE(app.waitForListeningPort(), 0) << app.log();
            EXPECT_TRUE(isOneLogLine(app.log().substr(0, app.log().find('\n') + 1), started)) << app.log();
            EXPECT_FALSE(std::filesystem::is_directory(std::filesystem::path(log.path()).parent_path()));
        }
    }
}

} // namespace
} // namespace dotwren::test
