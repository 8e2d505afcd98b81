#include "app/window/MainWindow.h"
#include "app/window/WindowFrame.h"
#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "tests/support/AppLogFile.h"
#include "tests/support/BusNameOwner.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace dotwren::test {
namespace {

// The real program started as the desktop application or the job server. Each test that starts the
// application gives it a session bus of its own, where single instance plays out apart from other tests.

void setDisplay(bool offscreen)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (offscreen)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else
        unsetenv("QT_QPA_PLATFORM");
}

// The process that owns the application's name on the test's session bus; 0 when none does.
uint applicationOwner() { return busNameOwner(QStringLiteral("org.orvenal.Dotwren")); }

// The job server of the run takes a port the system chooses, so that no other test can take it first.
std::vector<std::string> withAnyPort(std::vector<std::string> args)
{
    args.insert(args.end(), { "--port", "0" });
    return args;
}

TEST(AppProcessTest, ADryRunFolderKeepsTheProfileAndTheLogOnStandardError)
{
    struct Row {
        const char* name;
        std::vector<std::string> words;
        bool offscreen;
    };
    const Row rows[] = {
        { "serve --headless", { "serve", "--headless" }, true },
        { "serve --headless without any display", { "serve", "--headless" }, false },
        { "app", { "app" }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrivateBus bus;
        setDisplay(row.offscreen);
        const std::string folder = makeTempDir("jobs");
        std::vector<std::string> args = row.words;
        args.insert(args.end(), { "--profile", "phomemo-d520bt", "--dry-run-dir", folder });
        ServeProcess serve(DOTWREN_BINARY, withAnyPort(args));
        const std::uint16_t port = serve.waitForListeningPort();
        ASSERT_NE(port, 0) << serve.log();

        const std::vector<std::uint8_t> document = labelPdf(1);
        sendJob(port, document);
        ASSERT_TRUE(serve.waitForLogLine("] Job 1: 1 page(s) saved in " + folder)) << serve.log();
        EXPECT_EQ(readFileBytes(folder + "/job-1.bin"), document);
        EXPECT_TRUE(std::filesystem::exists(folder + "/job-1.png"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/job-1.tspl"));

        EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
        EXPECT_FALSE(AppLogFile().exists());
        EXPECT_EQ(occurrences(serve.log(), started), 0) << serve.log();
    }
}

TEST(AppProcessTest, WithoutADisplayTheApplicationPointsToHeadless)
{
    setDisplay(false);
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>> { {}, { "app" }, { "serve" } }) {
        const ProgramRun run = runDotwren(withAnyPort(words));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(isOneLogLine(run.err,
            "Error: No display to show Dotwren on. To serve print jobs without one, run: dotwren serve --headless"))
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(AppLogFile().exists());
}

// A later start hands its files to the running application over the session bus and ends; the
// running one renders them, which its log shows.
TEST(AppProcessTest, ALaterStartHandsOverToTheRunningApplication)
{
    PrivateBus bus;
    ServeProcess first(DOTWREN_BINARY, withAnyPort({ "app" }));
    const AppLogFile log;
    ASSERT_TRUE(log.waitFor("] " + listeningLead)) << log.text() << first.log();
    ASSERT_EQ(applicationOwner(), uint(first.pid()));

    // Relative to a working directory that is not the first's.
    const std::string home = std::getenv("HOME");
    const std::string folder = makeTempDir("documents");
    writeFileBytes(folder + "/a.pdf", labelPdf(1));
    const std::string document = std::filesystem::path(folder).filename().string() + "/a.pdf";
    ASSERT_TRUE(std::filesystem::current_path() != home);
    std::filesystem::current_path(home);

    const std::string rendered = "] Print: rendered 1 page(s) in ";
    struct Row {
        const char* name;
        std::vector<std::string> files;
        int renders;
        const char* display = nullptr;
    };
    // A missing file gets a failed tile in the running window, which leaves no trace outside it: the
    // file after it still opens. Without files the running one only comes forward. The hand-over needs
    // only the session bus: an X display that does not answer is never reached.
    const Row rows[] = {
        { "a file", { document }, 1 },
        { "a missing file before a file", { "gone.pdf", document }, 2 },
        { "no file", {}, 2 },
        { "a file, with an X display that is not there", { document }, 3, ":65001" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = withAnyPort({ "app" });
        args.insert(args.end(), row.files.begin(), row.files.end());
        if (row.display) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", row.display, 1);
        }
        const ProgramRun later = runDotwren(args);
        setDisplay(true);
        EXPECT_EQ(later.status, 0) << later.err;
        EXPECT_EQ(later.err, "");
        EXPECT_TRUE(
            processUntil([&] { return occurrences(log.text(), rendered) == row.renders; }, std::chrono::seconds(60)))
            << log.text();
        EXPECT_EQ(applicationOwner(), uint(first.pid()));
    }
    // Neither later start got as far as the log file or the job port.
    EXPECT_EQ(occurrences(log.text(), started), 1) << log.text();
    EXPECT_EQ(occurrences(log.text(), listeningLead), 1) << log.text();
}

// A demonstration is a copy of its own beside the running application: it shows its window instead of
// handing over, leaves the name, the job port and the running one's settings alone, and takes its own
// settings folder away when it ends.
TEST(AppProcessTest, ADemonstrationBesideTheRunningApplicationShowsItsOwnWindow)
{
    PrivateBus bus;
    Settings::setSetupFinished(true);
    ServeProcess first(DOTWREN_BINARY, withAnyPort({ "app" }));
    const AppLogFile log;
    ASSERT_TRUE(log.waitFor("] " + listeningLead)) << log.text() << first.log();
    ASSERT_EQ(applicationOwner(), uint(first.pid()));
    const std::string settingsPath = SettingsStore::path();
    const std::vector<std::uint8_t> settings = readFileBytes(settingsPath);
    const std::string folder = makeTempDir("documents");
    writeFileBytes(folder + "/a.pdf", labelPdf(1));

    const std::vector<std::vector<std::string>> rows = {
        { "--demo-window", "print", folder + "/a.pdf" },
        { "--demo-status", "ready", "--demo-window", "printer-found" },
        { "--demo-batch", "show", folder + "/a.pdf", "--demo-dark" },
    };
    for (const std::vector<std::string>& row : rows) {
        SCOPED_TRACE(row.front() + " " + row[1]);
        const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
        const std::string temporary = makeTempDir("runtime");
        setenv("XDG_RUNTIME_DIR", temporary.c_str(), 1);
        std::vector<std::string> args { "app" };
        args.insert(args.end(), row.begin(), row.end());
        ServeProcess demo(DOTWREN_BINARY, withAnyPort(args));
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        EXPECT_TRUE(demo.waitForLogText("window-id ")) << demo.log();
        EXPECT_EQ(demo.log().find(listeningLead), std::string::npos) << demo.log();
        EXPECT_EQ(applicationOwner(), uint(first.pid()));
        EXPECT_EQ(readFileBytes(settingsPath), settings);
        EXPECT_FALSE(std::filesystem::is_empty(temporary));
        demo.terminate();
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << demo.log();
        EXPECT_FALSE(std::filesystem::exists(WindowFrame::filePath()));
    }
    // Nothing reached the running one: no document, no second start in its log.
    EXPECT_EQ(occurrences(log.text(), "] Print: rendered"), 0) << log.text();
    EXPECT_EQ(occurrences(log.text(), started), 1) << log.text();
}

TEST(AppProcessTest, TwoStartsAtOnceLeaveOneRunningApplication)
{
    PrivateBus bus;
    ServeProcess one(DOTWREN_BINARY, withAnyPort({ "app" }));
    ServeProcess other(DOTWREN_BINARY, withAnyPort({ "app" }));
    ASSERT_TRUE(processUntil([] { return applicationOwner() != 0; }, std::chrono::seconds(60)));
    const bool oneOwns = applicationOwner() == uint(one.pid());
    ServeProcess& owner = oneOwns ? one : other;
    ServeProcess& later = oneOwns ? other : one;
    ASSERT_EQ(applicationOwner(), uint(owner.pid()));

    EXPECT_EQ(later.waitForExit(), 0) << later.log();
    const AppLogFile log;
    ASSERT_TRUE(log.waitFor("] " + listeningLead)) << log.text() << owner.log();
    EXPECT_EQ(applicationOwner(), uint(owner.pid()));
    EXPECT_EQ(occurrences(log.text(), started), 1) << log.text();
}

// A logout, a service manager or Ctrl+C in a terminal ends the application as a quit does, without
// asking even while a label prints: status 0, with the open print window's frame kept.
TEST(AppProcessTest, QuitSignalsEndTheApplicationWithoutAsking)
{
    struct Row {
        const char* name;
        int signal;
        bool printing;
    };
    const Row rows[] = {
        { "SIGTERM at idle", SIGTERM, false },
        { "SIGINT at idle", SIGINT, false },
        { "SIGTERM while a label prints", SIGTERM, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrivateBus bus;
        std::filesystem::remove(WindowFrame::filePath());
        const AppLogFile log;
        std::filesystem::remove(log.path());
        // A first start with a file opens the print window with it.
        Settings::setSetupFinished(true);
        const std::string document = makeTempDir("documents") + "/a.pdf";
        writeFileBytes(document, labelPdf(1));
        ServeProcess app(DOTWREN_SIMULATED_BINARY, withAnyPort({ "app", document }));
        // The application logs to its log file, so the port it took is read there.
        const std::string listeningOn = "Listening on 127.0.0.1:";
        ASSERT_TRUE(log.waitFor(listeningOn)) << log.text() << app.log();
        const std::string text = log.text();
        const auto port = std::uint16_t(std::stoi(text.substr(text.find(listeningOn) + listeningOn.size())));
        ASSERT_TRUE(log.waitFor("] Print: rendered 1 page(s) in ")) << log.text() << app.log();
        if (row.printing) {
            sendJob(port, labelPdf(20));
            ASSERT_TRUE(log.waitFor("] Page 1/20: ")) << log.text();
        }
        ::kill(pid_t(app.pid()), row.signal);
        EXPECT_EQ(app.waitForExit(), 0) << log.text() << app.log();
        EXPECT_TRUE(QSettings(QString::fromStdString(WindowFrame::filePath()), QSettings::IniFormat)
                        .contains(MainWindow::frameName));
    }
}

} // namespace
} // namespace dotwren::test
