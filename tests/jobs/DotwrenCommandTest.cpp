/*
 * Runs the built dotwren executable through runDotwren and checks what each run leaves behind:
 * exit status, standard output, standard error, and, for login-item, whether the autostart entry
 * exists. Each test walks a table of rows under SCOPED_TRACE, so a failing row names its
 * arguments. The expected help comes from a fixture file. The expected PPD comes from calling
 * ppd() directly with the same label and profile.
 */
#include "Ppd.h"
#include "Settings.h"
#include "support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dotwren::test {
namespace {

using Args = std::vector<std::string>;

std::string helpText()
{
    // Read whole and in binary mode, so the bytes compare exactly with what the help command
    // prints.
    std::ifstream file(DOTWREN_SOURCE_DIR "/tests/fixtures/help.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs of the executable that end at once: exit status, standard output, and the one error line.
TEST(DotwrenCommandTest, ExitStatusAndOutput)
{
    struct Row {
        Args args;
        int status;
        std::string out;
        std::string error;
    };
    // The program prints the help followed by one line break, so the fixture plus "\n" is the
    // expected output of every help row.
    const std::string help = helpText() + "\n";
    // "-h" in first place exits 2 while "--help" exits 0, because a leading "-h" is read as an
    // unknown command word. Values such as "--gap abc" and "--port 70000" are ignored rather than
    // refused, so "version" still succeeds. Out-of-range numbers, missing values and unknown
    // options fail with status 1 and one error line, even for version.
    const Row rows[] = {
        { { "version" }, 0, "1.3.4\n", "" },
        { { "help" }, 0, help, "" },
        { { "--help" }, 0, help, "" },
        { { "-h" }, 2, help, "" },
        { { "print", "-h" }, 0, help, "" },
        { { "print", "--copies", "2", "-h", "--copies", "0" }, 0, help, "" },
        { { "frobnicate", "a.pdf" }, 2, help, "" },
        { { "Version" }, 2, help, "" },
        { { "-psn_0_12345", "version", "-psn_0_1" }, 0, "1.3.4\n", "" },
        { { "version", "--copies", "+3" }, 0, "1.3.4\n", "" },
        { { "version", "--gap", "abc", "--port", "70000" }, 0, "1.3.4\n", "" },
        { { "version", "--dry-run", "--copies", "--name", ",A,,B," }, 0, "1.3.4\n", "" },
        { { "version", "--copies", "3x" }, 1, "", "Error: --copies must be between 1 and 999" },
        { { "version", "--copies", "0" }, 1, "", "Error: --copies must be between 1 and 999" },
        { { "version", "--copies", "1000" }, 1, "", "Error: --copies must be between 1 and 999" },
        { { "version", "--density" }, 1, "", "Error: missing value for --density" },
        { { "version", "--speed", "9" }, 1, "", "Error: --speed must be between 1 and 6" },
        { { "version", "--profile", "zebra" }, 1, "", "Error: unknown printer profile" },
        { { "version", "--label", "big" }, 1, "", "Error: invalid size, for example: --label 100x150" },
        { { "version", "--frobnicate" }, 1, "", "Error: unknown option --frobnicate" },
        // Options are read before an unknown command word shows the help.
        { { "frobnicate", "--copies", "0" }, 1, "", "Error: --copies must be between 1 and 999" },
        { { "print", "--copies", "0", "-h" }, 1, "", "Error: --copies must be between 1 and 999" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const ProgramRun run = runDotwren(row.args);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        // isOneLogLine checks that the expected message is the only log line on standard error.
        // When no error is expected, the stream must be completely empty.
        if (row.error.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_TRUE(isOneLogLine(run.err, row.error)) << run.err;
    }
}

TEST(DotwrenCommandTest, PpdIsPrintedWithoutAddedLineBreak)
{
    // The bare ppd command takes its label from the stored settings, so the label is fixed first.
    // munbyn is the profile used when none is given.
    Settings::setLabel(LabelSize { 62, 100 });
    // Exact equality with ppd() proves the command appends no line break.
    EXPECT_EQ(runDotwren({ "ppd" }).out, ppd(LabelSize { 62, 100 }, PrinterProfile::munbyn));
    // 4x6in becomes 101.6 by 152.4 millimetres (4 × 25.4 and 6 × 25.4).
    const ProgramRun run = runDotwren({ "ppd", "--label", "4x6in", "--profile", "phomemo-d520bt" });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ppd(LabelSize { 101.6, 152.4 }, PrinterProfile::phomemo520));
    EXPECT_EQ(run.err, "");
}

TEST(DotwrenCommandTest, LoginItemIsOffOnlyForOff)
{
    // The entry path is built from XDG_CONFIG_HOME as this process sees it, so the check relies on
    // the child run seeing the same variable.
    const QString entry = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop";
    struct Row {
        Args args;
        bool opens;
    };
    // Only the exact word off in first place removes the entry: "off on" still removes it, while
    // "OFF" and "no" keep it, as on does.
    const Row rows[] = {
        { { "login-item" }, true },
        { { "login-item", "off" }, false },
        { { "login-item", "on" }, true },
        { { "login-item", "off", "on" }, false },
        { { "login-item", "OFF" }, true },
        { { "login-item", "no" }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const ProgramRun run = runDotwren(row.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(QFile::exists(entry), row.opens);
    }
}

} // namespace
} // namespace dotwren::test
