#include "jobs/system/Setup.h"
#include "core/base/Background.h"
#include "core/base/UserError.h"
#include "core/settings/LabelSizeText.h"
#include "core/settings/Options.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dotwren {
namespace {

using test::PrivateCups;
using test::runCommand;

// Tests that need a real CUPS skip with the reason only where cupsd cannot start at all.
class SetupCupsTest : public testing::Test {
protected:
    // The fixture constructs the PrivateCups member before SetUp runs, so running() already
    // reports whether cupsd started, and the skip message carries its error text.
    void SetUp() override
    {
        if (!cups.running())
            GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
    }

    // Prints the options saved for the queue; the page-size test searches this output for a
    // PageSize= entry.
    static std::string lpoptions() { return runCommand("/usr/bin/lpoptions -p MUNBYN_ITPP130B").output; }

    // There is one private CUPS server for each test, and it lives as long as the fixture object.
    PrivateCups cups;
};

TEST_F(SetupCupsTest, InstallsTheQueueWithTheSocketDevice)
{
    // An unusual port shows that the port passed in reaches the device URI. Installing also stores
    // the profile, sets the cached flag and writes the PPD into the support directory.
    Setup::installPrinter(9123);
    const std::string devices = runCommand("/usr/bin/lpstat -v MUNBYN_ITPP130B").output;
    // The queue prints to a raw socket on loopback with SNMP probing off.
    EXPECT_NE(devices.find("socket://127.0.0.1:9123/?snmp=false"), std::string::npos) << devices;
    EXPECT_EQ(Settings::store().string("installedPrinterProfile"), "munbyn-itpp130b");
    EXPECT_TRUE(Setup::printerInstalledCached());
    EXPECT_TRUE(std::filesystem::exists(Setup::supportDirectory() + "/munbyn.ppd"));

    // The long listing shows the description and location that the install command passes with -D
    // and -L.
    const std::string description = runCommand("/usr/bin/lpstat -l -p MUNBYN_ITPP130B").output;
    EXPECT_NE(description.find("MUNBYN ITPP130B (Bluetooth)"), std::string::npos) << description;
    EXPECT_NE(description.find("Location: Bluetooth"), std::string::npos) << description;
}

TEST_F(SetupCupsTest, InstalledCheckNamesPortAndProfile)
{
    // An install check passes only when the queue exists, its device names the asked port, and the
    // stored profile matches the current one.
    Setup::installPrinter(9100);
    EXPECT_TRUE(Setup::printerInstalled(9100));
    EXPECT_FALSE(Setup::printerInstalled(9101));

    // The queue was installed for the MUNBYN profile, so after the current profile changes the
    // stored one no longer matches.
    Settings::setProfile(PrinterProfile::phomemo241);
    EXPECT_FALSE(Setup::printerInstalled(9100)) << "installed for another printer model";
    // The current profile is still phomemo241, so a missing key, read as MUNBYN, still does not
    // match.
    Settings::store().remove("installedPrinterProfile");
    EXPECT_FALSE(Setup::printerInstalled(9100)) << "a missing key stands for the MUNBYN profile";
    // With MUNBYN current again, the missing key now matches, which shows the key defaults to
    // MUNBYN.
    Settings::setProfile(PrinterProfile::munbyn);
    EXPECT_TRUE(Setup::printerInstalled(9100));

    // Deleting the queue makes the check fail, whatever the settings say.
    runCommand("/usr/sbin/lpadmin -x MUNBYN_ITPP130B");
    EXPECT_FALSE(Setup::printerInstalled(9100));
}

TEST_F(SetupCupsTest, InstalledCheckNeedsTheWholePort)
{
    Setup::installPrinter(9100);
    struct Row {
        const char* device;
        std::uint16_t port;
        bool installed;
    };
    // The port must match in full. A device at 9100 does not answer for 910, 91 or 9, and one at
    // 910 does not answer for 9100, with or without the query suffix.
    const Row rows[] = {
        { "socket://127.0.0.1:9100/?snmp=false", 9100, true },
        { "socket://127.0.0.1:9100/?snmp=false", 910, false },
        { "socket://127.0.0.1:9100/?snmp=false", 91, false },
        { "socket://127.0.0.1:9100/?snmp=false", 9, false },
        { "socket://127.0.0.1:9100", 9100, true },
        { "socket://127.0.0.1:9100", 910, false },
        { "socket://127.0.0.1:910/?snmp=false", 910, true },
        { "socket://127.0.0.1:910/?snmp=false", 9100, false },
        { "socket://127.0.0.1:910", 910, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.device) + " asked for port " + std::to_string(row.port));
        // Each row rewrites the existing queue's device URI directly, so only the URI changes
        // between rows.
        ASSERT_EQ(runCommand(std::string("/usr/sbin/lpadmin -p MUNBYN_ITPP130B -v '") + row.device + "'").status, 0);
        EXPECT_EQ(Setup::printerInstalled(row.port), row.installed);
    }
}

TEST_F(SetupCupsTest, PathsWithQuotesAndCommandTextReachTheToolsIntact)
{
    // A home folder whose name would break or run shell text if it were not quoted.
    const std::string home = std::string(getenv("HOME")) + "/it's \"odd\" $(touch pwned) `touch pwned2`";
    // Command substitution and backticks in this name would run touch in the working directory if
    // the path reached a shell unquoted.
    std::filesystem::create_directories(home);
    // Moving XDG_DATA_HOME under the odd folder puts the support directory, and so the PPD path
    // given to lpadmin, inside it.
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ASSERT_NO_THROW(Setup::installPrinter(9100));
    // The PPD is written to the Plattix folder under XDG_DATA_HOME.
    EXPECT_TRUE(std::filesystem::exists(home + "/data/Plattix/munbyn.ppd"));
    EXPECT_TRUE(Setup::printerInstalled(9100));
    // No file named pwned exists, so the text in the path was never run as a command.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST(SetupCommandTest, QuotesEveryVaryingValue)
{
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    // The command removes any old queue first and discards that error, then adds the queue enabled
    // and unshared. The description and the PPD path are quoted, while the fixed device URI is
    // not.
    EXPECT_EQ(Setup::installCommand("A \"B\" (Bluetooth)", 9100, "/h/it's/munbyn.ppd"),
        "/usr/sbin/lpadmin -x MUNBYN_ITPP130B 2>/dev/null; /usr/sbin/lpadmin -p MUNBYN_ITPP130B -E "
        "-D 'A \"B\" (Bluetooth)' -L 'Bluetooth' -v socket://127.0.0.1:9100/?snmp=false "
        "-P '/h/it'\\''s/munbyn.ppd' -o printer-is-shared=false");
}

TEST_F(SetupCupsTest, DefaultPageSizeFollowsTheLabelWithinHalfAMillimetre)
{
    Setup::installPrinter(9100);
    struct Row {
        LabelSize label;
        const char* pageSize; // nullptr: nothing is set
    };
    // Page names are in points, so 100 mm × 72 / 25.4 = 283.46 gives w283 and 150 mm gives h425.
    // 100.4 mm is within 0.5 mm of 100 and takes the same name. 101.6 × 152.4 mm gives w288h432. A
    // 100.5 mm label and a landscape 150 × 100 label set nothing.
    const Row rows[] = {
        { { 100, 150 }, "PageSize=w283h425" },
        { { 40, 30 }, "PageSize=w113h85" },
        { { 100.4, 150 }, "PageSize=w283h425" },
        { { 101.6, 152.4 }, "PageSize=w288h432" },
        { { 100.5, 150 }, nullptr },
        { { 150, 100 }, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(sizeName(row.label));
        // A marker size is set before each row, so for a row that sets nothing the marker is
        // expected to survive.
        runCommand("/usr/bin/lpoptions -p MUNBYN_ITPP130B -o PageSize=w162h90");
        Settings::setLabel(row.label);
        // The sync runs as background work, so the test waits for it before reading the options.
        Setup::syncDefaultPageSize();
        waitForBackgroundWork();
        EXPECT_NE(lpoptions().find(row.pageSize ? row.pageSize : "PageSize=w162h90"), std::string::npos) << lpoptions();
    }
}

TEST_F(SetupCupsTest, CachedFlagAnswersTrueUntilTheCheckRedrawsTheStatus)
{
    int redraws = 0;
    StatusCenter::shared().observe([&redraws] { ++redraws; });
    // Before any check has finished, the cached flag reads as installed.
    EXPECT_TRUE(Setup::printerInstalledCached()) << "undetermined reads as installed";
    // No queue exists yet, so the check starts on its own and turns the flag false, and that
    // change redraws the observers once.
    ASSERT_TRUE(test::processUntil([] { return !Setup::printerInstalledCached(); }));
    EXPECT_TRUE(test::processUntil([&redraws] { return redraws == 1; }));

    std::optional<bool> answer;
    Setup::installPrinter(9100);
    // The callback is delivered through the main loop, so the test pumps events until an answer
    // arrives.
    Setup::refreshPrinterInstalled(9100, [&answer](bool installed) { answer = installed; });
    ASSERT_TRUE(test::processUntil([&answer] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(Setup::printerInstalledCached());

    answer.reset();
    // The queue is at 9100, so a check for 9200 answers false.
    Setup::refreshPrinterInstalled(9200, [&answer](bool installed) { answer = installed; });
    ASSERT_TRUE(test::processUntil([&answer] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "the queue points at another port";
}

// A process started with another port: a queue at the standard port does not reach it, and the flag
// that the status item's badge reads says so, whoever asks first.
TEST_F(SetupCupsTest, EveryCheckAndInstallUsesTheServedPort)
{
    Options served;
    served.port = 9188;
    // The served port becomes 9188, which is what the calls without a port use.
    setAppOptions(served);
    Setup::installPrinter(9100);
    // After invalidation the cache runs its own check against the served port. That check fails,
    // because the queue was installed at 9100.
    Setup::invalidatePrinterCache();
    EXPECT_TRUE(test::processUntil([] { return Setup::printerInstalledIfKnown() == false; }))
        << "the cache's own check looked at the standard port";

    // Without a port, the install uses the served port 9188, which replaces the 9100 device.
    Setup::installPrinter();
    EXPECT_TRUE(Setup::printerInstalled(9188));
    EXPECT_TRUE(Setup::printerInstalled());
    EXPECT_FALSE(Setup::printerInstalled(9100));
}

// Installing the queue changes the answer every view shows: the status hub redraws them at once, as a
// check that finds a new answer does; an answer that stays the same redraws nothing.
TEST_F(SetupCupsTest, InstallingTheQueueRedrawsTheViews)
{
    // The test first lets the cache settle on false, so that installing changes the answer.
    Setup::refreshPrinterInstalled();
    ASSERT_TRUE(test::processUntil([] { return Setup::printerInstalledIfKnown() == false; }));
    int redraws = 0;
    StatusCenter::shared().observe([&redraws] { ++redraws; });
    Setup::installPrinter();
    // Installing sets the cached flag at once, before any event is processed, while the redraw
    // reaches observers through the main loop.
    EXPECT_EQ(Setup::printerInstalledIfKnown(), true);
    EXPECT_TRUE(test::processUntil([&redraws] { return redraws == 1; }));
    // A second install leaves the answer at true, so the 50 ms wait only gives a redraw the chance
    // to appear, and none is expected.
    Setup::installPrinter();
    test::processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(redraws, 1);
}

TEST(SetupCacheTest, CompletionNeedsARememberedPrinterAndAnOverrideFreezesTheFlag)
{
    // Setup counts as complete only with a remembered printer ID and a queue flagged as installed.
    Settings::setPrinterID(Uuid::random());
    Setup::overrideInstalled(false);
    EXPECT_FALSE(Setup::isComplete());
    // While the override is in place, a background refresh does not change the flag.
    Setup::refreshPrinterInstalled();
    waitForBackgroundWork();
    EXPECT_FALSE(Setup::printerInstalledCached());
    Setup::overrideInstalled(true);
    EXPECT_TRUE(Setup::isComplete());
    Settings::setPrinterID(std::nullopt);
    EXPECT_FALSE(Setup::isComplete());
}

TEST(SetupToolTest, RunMergesOutputAndReportsLaunchFailures)
{
    // Standard output and error come back merged in one string, with the exit code as the status.
    const Setup::ToolResult result = Setup::run("/bin/sh", { "-c", "echo out; echo err >&2; exit 3" });
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.output.find("out"), std::string::npos);
    EXPECT_NE(result.output.find("err"), std::string::npos);
    // A tool that cannot be started gives status -1 and a message that is not empty.
    const Setup::ToolResult missing = Setup::run("/no/such/tool", {});
    EXPECT_EQ(missing.status, -1);
    EXPECT_FALSE(missing.output.empty());
}

TEST(SetupInstallTest, AFailingToolGivesPrinterNotAddedWithItsOutputAndLogsIt)
{
    // With CUPS_SERVER pointing at a missing socket, lpadmin fails and installPrinter throws
    // instead of returning.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    test::StderrCapture log;
    try {
        Setup::installPrinter(9100);
        FAIL() << "no CUPS answers";
    } catch (const UserError& error) {
        EXPECT_EQ(error.title, UserError::printerNotAdded.title);
        ASSERT_TRUE(error.details.has_value());
        EXPECT_FALSE(error.details->empty());
        // The tool's output has its trailing newline trimmed before it becomes the details.
        EXPECT_NE(error.details->back(), '\n');
        const std::string written = log.finish();
        EXPECT_TRUE(test::contains(written, "Printer queue MUNBYN_ITPP130B not added: status ")) << written;
        // The log line ends with the same details the user sees, then a newline.
        EXPECT_TRUE(test::contains(written, ": " + *error.details + "\n")) << written;
    }
}

TEST(SetupLoginItemTest, AutostartEntryIsWrittenAndRemoved)
{
    // The entry lives at autostart/dotwren.desktop under XDG_CONFIG_HOME, and the test starts
    // without it.
    EXPECT_FALSE(Setup::opensAtLogin());
    EXPECT_TRUE(Setup::setOpensAtLogin(true));
    EXPECT_TRUE(Setup::opensAtLogin());
    std::ifstream file(std::string(getenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop");
    const std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\nName=Dotwren\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=\""), std::string::npos) << entry;
    EXPECT_TRUE(Setup::setOpensAtLogin(false));
    EXPECT_FALSE(Setup::opensAtLogin());
    // Turning the entry off when it is already off still reports success.
    EXPECT_TRUE(Setup::setOpensAtLogin(false));
}

// After the next login the application must serve the port the queue was added with.
TEST(SetupLoginItemTest, TheEntryNamesThePortUnlessItIsTheDefault)
{
    struct Row {
        std::uint16_t port;
        std::string execEnd;
    };
    // The default port 9100, and 0, add nothing after the quoted program path. Any other port adds
    // app --port followed by that port.
    const Row rows[] = {
        { 9100, "\"\n" },
        { 9200, "\" app --port 9200\n" },
        { 0, "\"\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        ASSERT_TRUE(Setup::setOpensAtLogin(true, row.port));
        std::ifstream file(std::string(getenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop");
        const std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t exec = entry.find("\nExec=\"");
        ASSERT_NE(exec, std::string::npos) << entry;
        // The line is cut from the newline before Exec= through the next newline, so ends_with can
        // check its closing characters.
        const std::string line = entry.substr(exec, entry.find('\n', exec + 1) - exec + 1);
        EXPECT_TRUE(line.ends_with(row.execEnd)) << line;
    }
}

// Run as the command line does; "gone" runs it from a file deleted before it starts, as after an
// upgrade that replaced it while Dotwren ran.
TEST(SetupLoginItemTest, TheEntryStartsTheProgramFromItsFileOrIsNotWritten)
{
    const std::string entryPath = std::string(getenv("XDG_CONFIG_HOME")) + "/autostart/dotwren.desktop";
    struct Row {
        const char* name;
        bool gone;
    };
    // Each row removes any earlier entry, so only this run can create it.
    for (const Row row : { Row { "from its file", false }, Row { "gone", true } }) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(entryPath);
        const std::string program = test::makeTempDir(row.gone ? "gone" : "installed") + "/dotwren";
        std::filesystem::copy_file(DOTWREN_BINARY, program);
        // In the gone row, the shell opens the copy on descriptor 3, deletes the file, and runs
        // the program through /proc/self/fd/3, so the program's own path no longer exists.
        const test::ProgramRun run = row.gone
            ? test::runProgram(
                "/bin/sh", { "-c", "exec 3<\"$0\" && /bin/rm \"$0\" && exec /proc/self/fd/3 login-item", program })
            : test::runProgram(program, { "login-item" });
        EXPECT_EQ(run.status, 0);
        if (row.gone) {
            // A program whose file is gone still exits 0, but it logs a Login item line and writes
            // no entry.
            EXPECT_NE(run.err.find("] Login item: "), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(entryPath));
            continue;
        }
        EXPECT_EQ(run.err, "");
        std::ifstream file(entryPath);
        const std::string entry((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The Exec line names the copied program's path in double quotes.
        EXPECT_NE(entry.find("\nExec=\"" + program + "\"\n"), std::string::npos) << entry;
    }
}

} // namespace
} // namespace dotwren
