/*
 * Tests CommandLine::read and programArguments. read turns the argument list after the program
 * name into a command word, positional arguments, parsed Options and a help flag. programArguments
 * builds that list from argc and argv. Every read starts from startingOptions(), so an option that
 * quietly ignores a bad value shows it by leaving the starting value in place. Refused values
 * throw Failure, whose description is the text the executable prints after "Error: ".
 */
#include "jobs/cli/CommandLine.h"
#include "core/base/Failure.h"

#include <gtest/gtest.h>

#include <functional>

namespace dotwren {
namespace {

using Args = std::vector<std::string>;

// Options unlike the defaults, so that an option that leaves a value alone shows it.
Options startingOptions()
{
    // gapMM 3.5, port 9200 and density 11 are the values the rows below expect back whenever an
    // option leaves its field untouched.
    Options opts;
    opts.gapMM = 3.5;
    opts.port = 9200;
    opts.density = 11;
    return opts;
}

// Every call reads from the same starting values, so rows do not affect one another.
CommandLine read(const Args& args) { return CommandLine::read(args, startingOptions()); }

TEST(CommandLineTest, CommandWord)
{
    struct Row {
        Args args;
        std::string command;
        Args positional;
    };
    // The first argument is the command unless it begins with "--". "-h" and "-x" become command
    // words, while a leading "--copies" means the default command app. After the command,
    // single-dash words such as "-x" and "-" are positional, not options. An empty list also gives
    // app.
    const Row rows[] = {
        { {}, "app", {} },
        { { "--copies", "2", "file.pdf" }, "app", { "file.pdf" } },
        { { "app" }, "app", {} },
        { { "app", "a.pdf" }, "app", { "a.pdf" } },
        { { "serve", "--headless" }, "serve", {} },
        { { "print", "a.pdf", "--copies", "2", "b.png" }, "print", { "a.pdf", "b.png" } },
        { { "-h" }, "-h", {} },
        { { "-x", "--a4" }, "-x", {} },
        { { "print", "-x", "-", "x" }, "print", { "-x", "-", "x" } },
    };
    for (const Row& row : rows) {
        const CommandLine line = read(row.args);
        EXPECT_EQ(line.command, row.command) << testing::PrintToString(row.args);
        EXPECT_EQ(line.positional, row.positional) << testing::PrintToString(row.args);
        // A leading "-h" taken as the command word leaves wantsHelp false.
        EXPECT_FALSE(line.wantsHelp);
    }
}

TEST(CommandLineTest, OptionEffects)
{
    struct Row {
        Args args;
        std::function<void(const Options&)> check;
    };
    // When an option repeats, the last value wins (density 15 then 3 gives 3), and --trim after
    // --no-trim turns trimming back on. --gap accepts only finite non-negative numbers: "+1e0"
    // gives 1, while "2,5", inf, nan and negatives keep 3.5. --port keeps 9200 outside 0 to 65535.
    // For --x-offset, the offset in effect is -8 with the default profile and 0 with
    // phomemo-pm241bt. That frozen override survives a later --profile, so xOffset() stays -8. "5"
    // then "x" keeps 5, and an overflowing number counts as not an integer.
    const Row rows[] = {
        { { "--profile", "phomemo-d520bt" },
            [](const Options& o) { EXPECT_EQ(o.profile, PrinterProfile::phomemo520); } },
        { { "--label", "4x6in" }, [](const Options& o) { EXPECT_NEAR(o.label->w, 101.6, 1e-9); } },
        { { "--label", "62x100" }, [](const Options& o) { EXPECT_EQ(o.label->h, 100); } },
        { { "--no-trim" }, [](const Options& o) { EXPECT_FALSE(o.trim); } },
        { { "--no-trim", "--trim" }, [](const Options& o) { EXPECT_TRUE(o.trim); } },
        { { "--no-rotate" }, [](const Options& o) { EXPECT_FALSE(o.autoRotate); } },
        { { "--density", "1" }, [](const Options& o) { EXPECT_EQ(o.density, 1); } },
        { { "--density", "15", "--density", "3" }, [](const Options& o) { EXPECT_EQ(o.density, 3); } },
        { { "--speed", "6" }, [](const Options& o) { EXPECT_EQ(o.speed, 6); } },
        { { "--copies", "+3" }, [](const Options& o) { EXPECT_EQ(o.copies, 3); } },
        { { "--copies", "999" }, [](const Options& o) { EXPECT_EQ(o.copies, 999); } },
        { { "--threshold", "254" }, [](const Options& o) { EXPECT_EQ(o.threshold, 254); } },
        { { "--dither" }, [](const Options& o) { EXPECT_TRUE(o.dither); } },
        { { "--gap", "abc" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--gap", "2.5" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 2.5); } },
        { { "--gap", "+1e0" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 1.0); } },
        { { "--gap", "0" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 0.0); } },
        { { "--gap", "2,5" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--gap", "inf" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--gap", "nan" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--gap", "-5" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--gap", "-0.1" }, [](const Options& o) { EXPECT_EQ(o.gapMM, 3.5); } },
        { { "--x-offset", "-12" }, [](const Options& o) { EXPECT_EQ(o.xOffsetOverride, -12); } },
        // Not an integer: the offset in effect at that point becomes the override.
        { { "--x-offset", "abc" }, [](const Options& o) { EXPECT_EQ(o.xOffsetOverride, -8); } },
        { { "--profile", "phomemo-pm241bt", "--x-offset", "1.5" },
            [](const Options& o) { EXPECT_EQ(o.xOffsetOverride, 0); } },
        { { "--x-offset", "abc", "--profile", "phomemo-pm241bt" },
            [](const Options& o) { EXPECT_EQ(o.xOffset(), -8); } },
        { { "--x-offset", "5", "--x-offset", "x" }, [](const Options& o) { EXPECT_EQ(o.xOffsetOverride, 5); } },
        { { "--x-offset", "99999999999" }, [](const Options& o) { EXPECT_EQ(o.xOffsetOverride, -8); } },
        { { "--name", ",A,,B," },
            [](const Options& o) {
                // --name splits on commas and drops the empty pieces, so ",A,,B," gives A and B.
                EXPECT_EQ(o.names, Args({ "A", "B" }));
            } },
        { { "--name", " A , B" },
            [](const Options& o) {
                // Spaces are not trimmed: " A , B" keeps " A " and " B".
                EXPECT_EQ(o.names, Args({ " A ", " B" }));
            } },
        { { "--name", "," }, [](const Options& o) { EXPECT_TRUE(o.names.empty()); } },
        { { "--dry-run", "out.tspl" }, [](const Options& o) { EXPECT_EQ(o.dryRun, "out.tspl"); } },
        // A value is the next argument, whatever it looks like.
        { { "--dry-run", "--copies", "--copies", "2" },
            [](const Options& o) {
                // --dry-run takes "--copies" as its file name, so the following --copies pairs
                // with "2".
                EXPECT_EQ(o.dryRun, "--copies");
                EXPECT_EQ(o.copies, 2);
            } },
        { { "--dry-run-dir", "jobs" }, [](const Options& o) { EXPECT_EQ(o.dryRunDir, "jobs"); } },
        { { "--preview", "-h" }, [](const Options& o) { EXPECT_EQ(o.preview, "-h"); } },
        { { "--port", "70000" }, [](const Options& o) { EXPECT_EQ(o.port, 9200); } },
        { { "--port", "-1" }, [](const Options& o) { EXPECT_EQ(o.port, 9200); } },
        { { "--port", "http" }, [](const Options& o) { EXPECT_EQ(o.port, 9200); } },
        { { "--port", "65535" }, [](const Options& o) { EXPECT_EQ(o.port, 65535); } },
        { { "--port", "0" }, [](const Options& o) { EXPECT_EQ(o.port, 0); } },
        { { "--headless" }, [](const Options& o) { EXPECT_TRUE(o.headless); } },
        { { "--show-menu" }, [](const Options& o) { EXPECT_TRUE(o.showMenu); } },
        { { "--demo-wizard", "walk" }, [](const Options& o) { EXPECT_EQ(o.demoWizard, "walk"); } },
        { { "--demo-status", "ready" }, [](const Options& o) { EXPECT_EQ(o.demoStatus, "ready"); } },
        { { "--demo-dark" }, [](const Options& o) { EXPECT_TRUE(o.demoDark); } },
        { { "--demo-batch", "print" }, [](const Options& o) { EXPECT_EQ(o.demoBatch, "print"); } },
        { { "--demo-window", "settings" }, [](const Options& o) { EXPECT_EQ(o.demoWindow, "settings"); } },
        { { "--a4" }, [](const Options& o) { EXPECT_TRUE(o.a4); } },
    };
    // Each row's options follow the command word print.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        // Copied because the rows are const and the command word is inserted in front.
        Args args = row.args;
        args.insert(args.begin(), "print");
        const CommandLine line = read(args);
        // An empty positional list shows that each option consumed exactly its own value, with
        // nothing left over as a file name.
        EXPECT_TRUE(line.positional.empty());
        row.check(line.opts);
    }
}

TEST(CommandLineTest, UntouchedOptionsKeepTheirStartingValues)
{
    // label and xOffsetOverride stay empty optionals. a.pdf lands in positional, not in
    // opts.files.
    const Options opts = read({ "print", "a.pdf" }).opts;
    EXPECT_EQ(opts.gapMM, 3.5);
    EXPECT_EQ(opts.port, 9200);
    EXPECT_EQ(opts.density, 11);
    EXPECT_FALSE(opts.label);
    EXPECT_FALSE(opts.xOffsetOverride);
    EXPECT_TRUE(opts.files.empty());
}

TEST(CommandLineTest, BadOptionsFailWithTheirMessage)
{
    struct Row {
        Args args;
        std::string message;
    };
    // The ranges are density 1–15, speed 1–6, copies 1–999 and threshold 1–254. Profile names are
    // case-sensitive. --copies accepts a leading plus, but not a space, "+-3", an empty string or
    // a number too large to read. "--copies=2" and "--" are unknown options because values are
    // always separate arguments. Reading stops at the first failure, so --nope is reported before
    // "--copies 0".
    const Row rows[] = {
        { { "--profile", "zebra" }, "unknown printer profile" },
        { { "--profile", "MUNBYN-ITPP130B" }, "unknown printer profile" },
        { { "--label", "big" }, "invalid size, for example: --label 100x150" },
        { { "--density", "0" }, "--density must be between 1 and 15" },
        { { "--density", "16" }, "--density must be between 1 and 15" },
        { { "--density" }, "missing value for --density" },
        { { "--speed", "7" }, "--speed must be between 1 and 6" },
        { { "--speed", "-6" }, "--speed must be between 1 and 6" },
        { { "--copies", "0" }, "--copies must be between 1 and 999" },
        { { "--copies", "1000" }, "--copies must be between 1 and 999" },
        { { "--copies", "3x" }, "--copies must be between 1 and 999" },
        { { "--copies", " 3" }, "--copies must be between 1 and 999" },
        { { "--copies", "+-3" }, "--copies must be between 1 and 999" },
        { { "--copies", "" }, "--copies must be between 1 and 999" },
        { { "--copies", "99999999999999999999" }, "--copies must be between 1 and 999" },
        { { "--threshold", "255" }, "--threshold must be between 1 and 254" },
        { { "--gap" }, "missing value for --gap" },
        { { "--name" }, "missing value for --name" },
        { { "--Copies", "2" }, "unknown option --Copies" },
        { { "--copies=2" }, "unknown option --copies=2" },
        { { "--" }, "unknown option --" },
        { { "a.pdf", "--nope", "--copies", "0" }, "unknown option --nope" },
    };
    for (const Row& row : rows) {
        Args args = row.args;
        args.insert(args.begin(), "print");
        try {
            read(args);
            // Reached only when read returned normally for a row that must fail.
            ADD_FAILURE() << "no failure for " << testing::PrintToString(row.args);
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description, row.message) << testing::PrintToString(row.args);
        }
    }
}

TEST(CommandLineTest, HelpStopsReadingWhereItStands)
{
    // -h stops reading, so the later "--copies 0" and --nope are never checked. A bad value before
    // --help still throws. A leading "--help" sets wantsHelp, unlike a leading "-h", which becomes
    // the command word.
    const CommandLine line = read({ "print", "--copies", "2", "-h", "--copies", "0", "--nope" });
    EXPECT_TRUE(line.wantsHelp);
    EXPECT_THROW(read({ "print", "--copies", "0", "--help" }), Failure);
    EXPECT_TRUE(read({ "--help" }).wantsHelp);
}

TEST(CommandLineTest, SystemArgumentsAreDroppedFirst)
{
    // argv[0] and every "-psn_" argument here are removed before options are read, including the
    // bare "-psn_". The one between --copies and 2 would otherwise be taken as the copies value.
    const char* argv[] = { "dotwren", "-psn_0_12345", "print", "--copies", "-psn_0_1", "2", "a.pdf", "-psn_" };
    // const_cast because programArguments takes char**, while this array holds string literals.
    const Args args = programArguments(8, const_cast<char**>(argv));
    EXPECT_EQ(args, Args({ "print", "--copies", "2", "a.pdf" }));
    EXPECT_EQ(read(args).opts.copies, 2);
}

} // namespace
} // namespace dotwren
