/*
 * End-to-end tests of the dotwren executable. Each test starts the binary with runDotwren, with
 * runProgram under a time limit, or with ServeProcess when the run must be signalled mid-work. It
 * then checks exit status, standard output, the log on standard error and the files left behind.
 * Expected job files are rebuilt in this process with renderDocument, tsplJobs and joinedJobs from
 * the same document and Options. A byte-equal job file therefore shows the command produced the
 * same output. Temporary folders come from makeTempDir, and tests that depend on a label size set
 * it through Settings first.
 */
#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Pages.h"
#include "core/render/Renderer.h"
#include "core/settings/Ppd.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "tests/support/HostileDocuments.h"
#include "tests/support/JoinedJobs.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PngFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace dotwren::test {
namespace {

using Args = std::vector<std::string>;

std::string helpText()
{
    // Read whole and in binary mode, so the comparison with the command's output is byte for byte.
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
    // The help output ends with one line break beyond the fixture text.
    const std::string help = helpText() + "\n";
    // The printer queue's PostScript asks for setup; a PostScript file named here asks for a PDF.
    const std::string postScript = makeTempDir("postscript") + "/label.ps";
    // The file holds only a PostScript header line, which is enough for the command to refuse it
    // with the convert-first message.
    writeFileBytes(postScript, std::vector<std::uint8_t> { '%', '!', 'P', 'S', '\n' });
    const std::string convertFirst
        = "Error: Can’t print label.ps. Dotwren prints PDFs and images: convert PostScript to PDF first (for "
          "example with ps2pdf).";
    // print with no file fails with the usage line, even when options are given. One unusable file
    // among several fails the whole run, even with the job going to /dev/null. A text file gets
    // the unreadable error plus its detail. --dry-run-dir must name a writable folder: a missing
    // path, a regular file and /proc all fail with status 1.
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
        { { "print" }, 1, "", "Error: usage: dotwren print FILE... [options]" },
        { { "print", "--copies", "2" }, 1, "", "Error: usage: dotwren print FILE... [options]" },
        { { "print", "/nonexistent/label.pdf" }, 1, "",
            "Error: Cannot read /nonexistent/label.pdf: there is no such file." },
        { { "print", DOTWREN_SOURCE_DIR "/tests/fixtures/help.txt" }, 1, "",
            "Error: " + UserError::unreadable.withDetails("It isn’t a PDF or an image.").description() },
        { { "print", postScript }, 1, "", convertFirst },
        { { "print", DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf", postScript, "--dry-run", "/dev/null" }, 1,
            "", convertFirst },
        { { "make-test-pdf", "--a4" }, 1, "", "Error: usage: dotwren make-test-pdf FILE [--label 100x150] [--a4]" },
        { { "make-test-pdf", "/nonexistent/label.pdf" }, 1, "", "Error: Cannot write /nonexistent/label.pdf" },
        // A dry-run folder that cannot take the job files stops the server before it listens.
        { { "serve", "--headless", "--dry-run-dir", "/nonexistent/jobs" }, 1, "",
            "Error: Cannot write in /nonexistent/jobs" },
        { { "serve", "--headless", "--dry-run-dir", DOTWREN_SOURCE_DIR "/tests/fixtures/help.txt" }, 1, "",
            "Error: Cannot write in " DOTWREN_SOURCE_DIR "/tests/fixtures/help.txt" },
        { { "app", "--dry-run-dir", "/proc" }, 1, "", "Error: Cannot write in /proc" },
        // Options are read before an unknown command word shows the help.
        { { "frobnicate", "--copies", "0" }, 1, "", "Error: --copies must be between 1 and 999" },
        { { "print", "--copies", "0", "-h" }, 1, "", "Error: --copies must be between 1 and 999" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const ProgramRun run = runDotwren(row.args);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        // An expected message must be the sole log line on standard error. An empty expectation
        // means the stream stays silent.
        if (row.error.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_TRUE(isOneLogLine(run.err, row.error)) << run.err;
    }
}

// Inputs that never end, or block until someone writes, are refused at once instead of hanging the command.
TEST(DotwrenCommandTest, OnlyRegularFilesAreReadAsDocumentsOrSettings)
{
    const std::string folder = makeTempDir("inputs");
    const std::string fifo = folder + "/label.pdf";
    // Reading a named pipe with no writer would block, which is the hang this test guards against.
    // Mode 0600 limits the pipe to the current user.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string document = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";
    // The reason is the one the print window gives for such a file.
    for (const std::string& path : { fifo, std::string("/dev/zero"), folder }) {
        SCOPED_TRACE(path);
        const std::string error
            = "Error: Cannot read " + path + ": it isn’t a document but a folder, a device or another special file.";
        // The time limit turns a hang into a failed test instead of a stalled one.
        const ProgramRun run = runProgram(DOTWREN_BINARY, { "print", path }, 20000);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(isOneLogLine(run.err, error)) << run.err;
        const ProgramRun several = runProgram(DOTWREN_BINARY, { "print", document, path }, 20000);
        EXPECT_EQ(several.status, 1);
        EXPECT_TRUE(isOneLogLine(several.err, error)) << several.err;
    }

    // Every command reads the settings first: a pipe in their place counts as no settings.
    ASSERT_EQ(mkfifo(SettingsStore::path().c_str(), 0600), 0);
    const ProgramRun run = runProgram(DOTWREN_BINARY, { "print", document, "--dry-run", folder + "/job.tspl" }, 20000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.ends_with("] Done: 1 page(s)\n")) << run.err;
    // Built while the pipe is still in place, so a byte-equal job shows the command used the same
    // fallback settings as this process.
    const Options defaults = Options::fromSettings();
    EXPECT_EQ(readFileBytes(folder + "/job.tspl"),
        joinedJobs(tsplJobs(renderDocument(readFileBytes(document), defaults), defaults)));
}

// Labels stream, so their files are written as they are sent: a file that cannot be written fails
// before the printer is looked for, and a failed run leaves the earlier job file as it was.
TEST(DotwrenCommandTest, AnOutputThatCannotBeWrittenFailsAtOnceAndDestroysNothing)
{
    const std::string document = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";
    const std::string folder = makeTempDir("outputs");
    // The earlier job file holds known bytes, which must survive each failed run unchanged.
    const std::string earlier = folder + "/job.tspl";
    const std::vector<std::uint8_t> kept { 'C', 'L', 'S', '\n' };
    writeFileBytes(earlier, kept);
    // The first run names no job file. The second targets the earlier file, yet the unwritable
    // preview must fail the run before that file is touched.
    const Args runs[] = {
        { "print", document, "--preview", "/nonexistent/p.png" },
        { "print", document, "--dry-run", earlier, "--preview", "/nonexistent/p.png" },
    };
    for (const Args& args : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProgramRun run = runProgram(DOTWREN_BINARY, args, 20000);
        EXPECT_EQ(run.status, 1);
        // A preview that cannot be created is reported as the unreadable error, with a "Cannot
        // create" detail.
        EXPECT_TRUE(isOneLogLine(
            run.err, "Error: " + UserError::unreadable.withDetails("Cannot create /nonexistent/p.png").description()))
            << run.err;
        EXPECT_EQ(readFileBytes(earlier), kept);
    }
}

// Whatever a document does to the renderer, the command ends with the error in bounded time and memory,
// and writes no job file.
TEST(DotwrenCommandTest, HostileDocumentsAreRefusedWithoutAJobFile)
{
    const std::string folder = makeTempDir("hostile");
    const std::string job = folder + "/job.tspl";
    // Counter that gives each document its own file: 1.pdf, 2.pdf and so on.
    int number = 0;
    for (const HostileDocument& hostile : hostileDocuments()) {
        SCOPED_TRACE(hostile.what);
        const std::string path = folder + "/" + std::to_string(++number) + ".pdf";
        writeFileBytes(path, hostile.bytes);
        // These runs get a longer limit, since the documents are built to strain the renderer; the
        // run must still end within it.
        const ProgramRun run = runProgram(DOTWREN_BINARY, { "print", path, "--dry-run", job }, 120000);
        EXPECT_EQ(run.status, 1);
        // The log must carry the unreadable title followed by ". ", and its detail must mention
        // that something is too large.
        EXPECT_NE(run.err.find("] Error: " + UserError::unreadable.title + ". "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("too large"), std::string::npos) << run.err;
        // Every document shares one job path, so a file written by any run would fail this check
        // for that row and every later one.
        EXPECT_FALSE(std::filesystem::exists(job));
    }
}

// Ctrl+C or a termination request stops a dry run between labels: the job file is not written at all,
// and the command ends by the signal, as a shell expects (status 130 for Ctrl+C).
TEST(DotwrenCommandTest, AStoppedDryRunEndsBetweenLabelsAndLeavesNoJobFile)
{
    const std::string document = makeTempDir("long") + "/long.pdf";
    // labelPdf(400) gives a long document, so the signal lands well before the run could reach the
    // p-400.png checked below.
    writeFileBytes(document, labelPdf(400));
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        const std::string folder = makeTempDir("stopped");
        const std::string previews = makeTempDir("previews");
        // ServeProcess keeps the command running in the background, so the test can wait for
        // progress and then signal it.
        ServeProcess print(
            DOTWREN_BINARY, { "print", document, "--dry-run", folder + "/job.tspl", "--preview", previews + "/p.png" });
        // Each label's preview is written as the label goes to the job file.
        ASSERT_TRUE(
            processUntil([&] { return std::filesystem::exists(previews + "/p-1.png"); }, std::chrono::seconds(60)))
            << print.log();

        // endingSignalAfter sends the signal and returns the one that ended the process. Equality
        // means the command died by that signal instead of exiting with a status.
        EXPECT_EQ(print.endingSignalAfter(signal), signal) << print.log();

        // The folder is empty although p-1.png proves at least one label went through, so not even
        // a partial job file was written.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // The log carries the cancelled error and no Done line, and the missing p-400.png shows
        // the run stopped before its last label.
        EXPECT_NE(print.log().find("Error: " + UserError::cancelled.title), std::string::npos) << print.log();
        EXPECT_EQ(print.log().find("Done:"), std::string::npos) << print.log();
        EXPECT_FALSE(std::filesystem::exists(previews + "/p-400.png"));
    }
}

TEST(DotwrenCommandTest, PpdIsPrintedWithoutAddedLineBreak)
{
    // The bare ppd command reads the stored label, so it is fixed before the run.
    Settings::setLabel(LabelSize { 62, 100 });
    // Equality with ppd() shows nothing is appended to the PPD text.
    EXPECT_EQ(runDotwren({ "ppd" }).out, ppd(LabelSize { 62, 100 }, PrinterProfile::munbyn));
    const ProgramRun run = runDotwren({ "ppd", "--label", "4x6in", "--profile", "phomemo-d520bt" });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ppd(LabelSize { 101.6, 152.4 }, PrinterProfile::phomemo520));
    EXPECT_EQ(run.err, "");
}

// Without a printer: the TSPL of every label and copy goes to the dry-run file, the preview beside it.
TEST(DotwrenCommandTest, PrintDryRunWritesTheJobAndThePreview)
{
    const std::string document = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";
    const std::string folder = makeTempDir("dry-run");
    const ProgramRun run = runDotwren(
        { "print", document, "--copies", "2", "--dry-run", folder + "/job.tspl", "--preview", folder + "/job.png" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    // The expected job uses the stored settings plus the two copies passed to the command.
    Options opts = Options::fromSettings();
    opts.copies = 2;
    const std::vector<MonoBitmap> labels = renderDocument(readFileBytes(document), opts);
    const std::vector<std::uint8_t> tspl = joinedJobs(tsplJobs(labels, opts));
    EXPECT_EQ(readFileBytes(folder + "/job.tspl"), tspl);
    // The preview file equals the first rendered label.
    EXPECT_EQ(readPNG(folder + "/job.png"), labels.front());
    // The byte count reported is that of the whole joined job, both copies included.
    const std::string dryRun = "Dry run: " + std::to_string(tspl.size()) + " bytes of TSPL in " + folder + "/job.tspl";
    EXPECT_NE(run.err.find("] " + dryRun + "\n"), std::string::npos) << run.err;
    // Done counts document pages: one here, even though two copies were written.
    EXPECT_TRUE(run.err.ends_with("] Done: 1 page(s)\n")) << run.err;
}

// The page of the written test label, in points.
PageSize testPdfPage(const Args& options)
{
    // Each call writes into a fresh folder, so rows never share a file.
    const std::string path = makeTempDir("test-pdf") + "/label.pdf";
    Args args { "make-test-pdf", path };
    args.insert(args.end(), options.begin(), options.end());
    const ProgramRun run = runDotwren(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // A successful make-test-pdf prints nothing on either stream.
    EXPECT_EQ(run.out + run.err, "");
    const std::vector<std::uint8_t> pdf = readFileBytes(path);
    const Pages pages = loadPages(pdf);
    // The written PDF must hold exactly one page.
    EXPECT_EQ(pages.size(), 1u);
    return pages.front()->size();
}

TEST(DotwrenCommandTest, MakeTestPdfWritesTheLabelPage)
{
    // Rows without --label get this stored 62 by 100 millimetre label.
    Settings::setLabel(LabelSize { 62, 100 });
    struct Row {
        Args options;
        double width;
        double height;
    };
    // 72 points per inch over 25.4 mm per inch is about 2.8346. 62 mm gives about 175.75 points
    // and 100 mm about 283.46.
    const double pointsPerMM = 72 / 25.4;
    // 4x6in gives 288 by 432 points (4 × 72 and 6 × 72). 50x30 keeps width 50 and height 30 with
    // another profile, so the profile does not change the page. --a4 gives 595.28 by 841.89
    // whatever label is stored.
    const Row rows[] = {
        { {}, 62 * pointsPerMM, 100 * pointsPerMM },
        { { "--label", "4x6in" }, 288, 432 },
        { { "--label", "50x30", "--profile", "phomemo-d520bt" }, 50 * pointsPerMM, 30 * pointsPerMM },
        { { "--a4" }, 595.28, 841.89 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.options));
        const PageSize page = testPdfPage(row.options);
        // A 0.01-point tolerance absorbs rounding in the page size read back.
        EXPECT_NEAR(page.width, row.width, 0.01);
        EXPECT_NEAR(page.height, row.height, 0.01);
    }
}

TEST(DotwrenCommandTest, LoginItemIsOffOnlyForOff)
{
    // The autostart entry is looked up under XDG_CONFIG_HOME as this process reads it.
    const QString entry = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop";
    struct Row {
        Args args;
        bool opens;
    };
    // Only a first word of exactly off removes the entry. Later words, other casings and other
    // words leave it present.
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

// The queue names the port the server was started with: after the next login the application serves it.
TEST(DotwrenCommandTest, LoginItemStartsTheApplicationOnThePortGiven)
{
    // --port is the only option given, so any port in the entry must come from it.
    const ProgramRun run = runDotwren({ "login-item", "--port", "9200" });
    EXPECT_EQ(run.status, 0) << run.err;
    QFile entry(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry must hold a closing quote followed by " app --port 9200" at the end of its line,
    // so the application starts on that port at login.
    EXPECT_TRUE(text.contains("\" app --port 9200\n")) << text.toStdString();
}

} // namespace
} // namespace dotwren::test
