/*
 * Checks the settings layer: parsing and naming label sizes, defaults and fallbacks for stored
 * values, and immediate writes. It also covers per-profile printer memory, refused writes, files
 * that are not regular files, writers in several processes, the locale's default label, and the
 * Options built from settings. Most tests write the file directly and read back through Settings,
 * which sees outside changes on the next read. The concurrency and locale tests run parts of this
 * same program in child processes.
 */
#include "core/settings/Settings.h"
#include "core/base/FileBytes.h"
#include "core/settings/LabelSizeText.h"
#include "core/settings/Options.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {
namespace {

// Replaces the whole file on each call, so each row starts with only the keys it names.
void writeSettingsFile(const std::string& text) { std::ofstream(SettingsStore::path()) << "[General]\n" << text; }

TEST(SettingsTest, ParseSizeTable)
{
    struct Row {
        const char* text;
        std::optional<LabelSize> size;
    };
    // Per these rows, x separates the sides, spaces around it and extra x's at the ends or doubled
    // are ignored, and mm or in may follow in any case, with in multiplied by 25.4. Signs and
    // exponents parse as numbers. Zero, negative, non-finite or overflowing sides are refused, and
    // so are a third side, other separators, tabs, decimal commas and unknown units.
    const Row rows[] = {
        { "100x150", LabelSize { 100, 150 } },
        { "100 x 150 mm", LabelSize { 100, 150 } },
        { "100X150MM", LabelSize { 100, 150 } },
        { "4x6in", LabelSize { 101.6, 152.4 } },
        { "x100xx150x", LabelSize { 100, 150 } },
        { "+100x1e2", LabelSize { 100, 100 } },
        { "101.60x152.40", LabelSize { 101.6, 152.4 } },
        { "4 x 6 inch", std::nullopt },
        { "100x0", std::nullopt },
        { "100x-5", std::nullopt },
        { "100x150x2", std::nullopt },
        { "100*150", std::nullopt },
        { "100x150mmin", std::nullopt },
        { "100\tx150", std::nullopt },
        { "100,5x150", std::nullopt },
        { "infx150", std::nullopt },
        { "100xnan", std::nullopt },
        { "1e400x150", std::nullopt },
        { "", std::nullopt },
        { "x", std::nullopt },
    };
    for (const Row& row : rows) {
        const std::optional<LabelSize> size = parseSize(row.text);
        ASSERT_EQ(size.has_value(), row.size.has_value()) << row.text;
        if (size) {
            EXPECT_NEAR(size->w, row.size->w, 1e-9) << row.text;
            EXPECT_NEAR(size->h, row.size->h, 1e-9) << row.text;
        }
    }
}

TEST(SettingsTest, SizeNameUsesTwoDecimalsForFractions)
{
    EXPECT_EQ(sizeName({ 100, 150 }), "100x150");
    EXPECT_EQ(sizeName({ 101.6, 152.4 }), "101.60x152.40");
    // A side that is not whole keeps two decimals even when they round to zero, so 100.004 is
    // written 100.00.
    EXPECT_EQ(sizeName({ 100.004, 150 }), "100.00x150");
}

TEST(SettingsTest, DefaultsWhenNothingIsStored)
{
    EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
    EXPECT_EQ(Settings::label(), defaultLabel());
    EXPECT_TRUE(Settings::trim());
    EXPECT_EQ(Settings::density(), 8);
    EXPECT_EQ(Settings::speed(), 4);
    EXPECT_FALSE(Settings::dither());
    EXPECT_FALSE(Settings::printerID());
    EXPECT_FALSE(Settings::printerName());
    EXPECT_FALSE(Settings::setupFinished());
    EXPECT_FALSE(Settings::setupDismissed());
}

TEST(SettingsTest, ValuesOfTheWrongKindFallBack)
{
    // Parsing is strict for each key. The profile must match its raw value exactly, density and
    // speed must be whole numbers, and a bad label or printer ID falls back. YES and 1 read as
    // true, and nope as false.
    writeSettingsFile("profile=Munbyn-ITPP130B\nlabel=4 x 6 inch\ntrim=1\ndensity=high\nspeed=3.5\n"
                      "dither=YES\nsetupFinished=1\nsetupDismissed=nope\nprinterID=not-a-uuid\n");
    EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
    EXPECT_EQ(Settings::label(), defaultLabel());
    EXPECT_TRUE(Settings::trim());
    EXPECT_EQ(Settings::density(), 8);
    EXPECT_EQ(Settings::speed(), 4);
    EXPECT_TRUE(Settings::dither());
    EXPECT_TRUE(Settings::setupFinished());
    EXPECT_FALSE(Settings::setupDismissed());
    EXPECT_FALSE(Settings::printerID());

    writeSettingsFile("trim=false\ndensity=15\nspeed=-2\n");
    EXPECT_FALSE(Settings::trim());
    EXPECT_EQ(Settings::density(), 15);
    // 15 is inside the density range, while a negative speed falls back to 4.
    EXPECT_EQ(Settings::speed(), 4);
}

TEST(SettingsTest, DensityAndSpeedOutsideWhatPrintersTakeFallBack)
{
    struct Row {
        const char* stored;
        int density;
        int speed;
    };
    // Density is taken from 1 to 15 and speed from 1 to 6. Anything outside, even the largest int,
    // falls back to 8 and 4.
    const Row rows[] = {
        { "density=1\nspeed=1\n", 1, 1 },
        { "density=15\nspeed=6\n", 15, 6 },
        { "density=0\nspeed=0\n", 8, 4 },
        { "density=16\nspeed=7\n", 8, 4 },
        { "density=999\nspeed=-7\n", 8, 4 },
        { "density=-1\nspeed=2147483647\n", 8, 4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        writeSettingsFile(row.stored);
        EXPECT_EQ(Settings::density(), row.density);
        EXPECT_EQ(Settings::speed(), row.speed);
        // Options built from settings must carry the same checked values.
        const Options options = Options::fromSettings();
        EXPECT_EQ(options.density, row.density);
        EXPECT_EQ(options.speed, row.speed);
    }
}

TEST(SettingsTest, WritesAreStoredAtOnceInTheirStoredForms)
{
    Settings::setProfile(PrinterProfile::phomemo241);
    Settings::setTrim(false);
    Settings::setDensity(12);
    Settings::setSpeed(2);
    Settings::setDither(true);
    Settings::setSetupFinished(true);
    Settings::setLabel({ 57.15, 31.75 });
    // The file is read directly, not through Settings, to show that each setter stored its value
    // at once and in its text form.
    std::ifstream file(SettingsStore::path());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* line : { "profile=phomemo-pm241bt", "trim=false", "density=12", "speed=2", "dither=true",
             "setupFinished=true", "label=57.15x31.75" })
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    const Options options = Options::fromSettings();
    EXPECT_EQ(options.profile, PrinterProfile::phomemo241);
    EXPECT_EQ(options.fallbackLabel, (LabelSize { 57.15, 31.75 }));
    EXPECT_FALSE(options.trim);
    EXPECT_EQ(options.density, 12);
    EXPECT_EQ(options.speed, 2);
    EXPECT_TRUE(options.dither);
    // The stored label becomes only the fallback; the label field stays empty.
    EXPECT_FALSE(options.label.has_value());
}

TEST(SettingsTest, LabelRoundTrips)
{
    writeSettingsFile("label=4x6in\n");
    const LabelSize size = Settings::label();
    EXPECT_NEAR(size.w, 101.6, 1e-9);
    EXPECT_NEAR(size.h, 152.4, 1e-9);
    Settings::setLabel(size);
    // The label is written back with two decimals, so 4x6in is stored as 101.60x152.40 and not in
    // inches.
    EXPECT_EQ(Settings::store().string("label"), "101.60x152.40");

    Settings::setLabel({ 100.004, 150 });
    EXPECT_EQ(Settings::store().string("label"), "100.00x150");
    // The read returns exactly what was stored, so 100.004 comes back as 100.
    EXPECT_EQ(Settings::label(), (LabelSize { 100, 150 }));
}

TEST(SettingsTest, RememberedPrinterFollowsTheProfile)
{
    const Uuid munbynID = *Uuid::parse("6e400001-b5a3-f393-e0a9-e50e24dcca9e");
    const Uuid d520ID = *PrinterProfile::classicID("00:1A:7D:DA:71:13");
    Settings::setPrinterID(munbynID);
    Settings::setPrinterName(std::string("ITPP130B-1234"));
    // IDs are stored as upper-case text.
    EXPECT_EQ(Settings::store().string("printerID"), "6E400001-B5A3-F393-E0A9-E50E24DCCA9E");

    Settings::setProfile(PrinterProfile::phomemo520);
    // Switching profile hides the other profile's printer, and nothing is remembered for this
    // profile yet.
    EXPECT_FALSE(Settings::printerID());
    EXPECT_FALSE(Settings::printerName());
    Settings::rememberPrinter(d520ID, "D520BT", PrinterProfile::phomemo520);
    EXPECT_EQ(Settings::printerID(), d520ID);
    EXPECT_EQ(Settings::printerName(), "D520BT");
    // Under this profile the ID is kept under a key prefixed with the profile's raw value, while
    // the first profile's ID was read from the plain key.
    EXPECT_EQ(Settings::store().string("phomemo-d520bt.printerID"), d520ID.text());
    EXPECT_EQ(Settings::savedPrinterID(PrinterProfile::munbyn), munbynID);
    // A profile that never had a printer gives no saved ID.
    EXPECT_FALSE(Settings::savedPrinterID(PrinterProfile::phomemo241));

    Settings::setPrinterID(std::nullopt);
    Settings::setPrinterName(std::nullopt);
    EXPECT_FALSE(Settings::printerID());
    EXPECT_FALSE(Settings::store().string("phomemo-d520bt.printerID"));
    // Setting none leaves no value at all under either key.
    EXPECT_FALSE(Settings::store().string("phomemo-d520bt.printerName"));
    Settings::setProfile(PrinterProfile::munbyn);
    EXPECT_EQ(Settings::printerID(), munbynID);
    // The first profile's printer was kept through all of this and comes back on switching.
    EXPECT_EQ(Settings::printerName(), "ITPP130B-1234");
}

// A file in the way of the settings folder stands for any write the system refuses (running as root,
// a read-only file is still written); a folder in the file's place is refused by Dotwren itself. Each
// refused change is logged once, handed on, and undone: reads see the stored value, and once the file
// can be written again the refused value never reaches it unasked.
TEST(SettingsTest, AWriteThatDoesNotReachTheFileIsLoggedHandedOnAndUndone)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& home)> block;
        std::function<void(const std::string& home)> unblock;
        std::string reason;
    };
    const Row rows[] = {
        { "a file in the way of the folder",
            [](const std::string& home) {
                std::ofstream(home + "/blocked") << "a file where the settings folder should be";
                // Puts the settings folder below a regular file, so creating the folder fails.
                setenv("XDG_CONFIG_HOME", (home + "/blocked/config").c_str(), 1);
            },
            [](const std::string& home) {
                std::filesystem::remove(home + "/blocked");
                std::filesystem::create_directories(home + "/blocked/config");
            },
            "the file or its folder can’t be written, or the disk is full" },
        { "a folder in the file's place",
            [](const std::string& home) {
                setenv("XDG_CONFIG_HOME", (home + "/folder").c_str(), 1);
                // A directory sits at the settings file's own path.
                std::filesystem::create_directories(SettingsStore::path());
            },
            [](const std::string&) { std::filesystem::remove(SettingsStore::path()); }, "it is a folder, not a file" },
    };
    const std::string home = std::getenv("HOME");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> failed;
        // The handler gets each refused key with its reason. It is reset after the loop, when the
        // captured vector no longer exists.
        SettingsStore::setWriteFailureHandler(
            [&failed](const std::string& key, const std::string& reason) { failed.push_back(key + ": " + reason); });
        row.block(home);
        test::StderrCapture log;
        Settings::setDensity(3);
        Settings::setSpeed(2);
        EXPECT_EQ(Settings::density(), 8);
        // 8 and 4 are the defaults, since nothing was ever stored.
        EXPECT_EQ(Settings::speed(), 4);
        const std::string written = log.finish();
        EXPECT_EQ(failed, (std::vector<std::string> { "density: " + row.reason, "speed: " + row.reason }));
        EXPECT_EQ(test::occurrences(
                      written, "Settings: density not saved in " + SettingsStore::path() + ": " + row.reason + "\n"),
            1)
            << written;

        row.unblock(home);
        Settings::setTrim(false);
        // The successful write must not report again, so the count stays at the two earlier
        // failures.
        EXPECT_EQ(failed.size(), 2u);
        // Reading raw bytes keeps this check independent of the settings layer's own reading.
        const std::vector<std::uint8_t> bytes = readFileBytes(SettingsStore::path());
        const std::string file(bytes.begin(), bytes.end());
        EXPECT_TRUE(test::contains(file, "trim=")) << file;
        EXPECT_FALSE(test::contains(file, "density")) << file;
        EXPECT_FALSE(test::contains(file, "speed")) << file;
    }
    SettingsStore::setWriteFailureHandler({});
}

TEST(SettingsTest, AnotherWritersValueIsSeenOnTheNextRead)
{
    // Each later change to the file shows on the next read, and an unknown key does no harm.
    EXPECT_EQ(Settings::density(), 8);
    writeSettingsFile("density=3\n");
    EXPECT_EQ(Settings::density(), 3);
    writeSettingsFile("density=11\nextra=1\n");
    EXPECT_EQ(Settings::density(), 11);
}

// A settings file that could block or never end is read as no file and written around.
TEST(SettingsTest, ASettingsFileThatIsNotARegularFileCountsAsAbsent)
{
    // A regression would hang here for ever: the alarm ends the test program instead.
    alarm(60);
    const std::string path = SettingsStore::path();
    // A named pipe would block on open, a link to /dev/zero never reaches end of file, and a
    // directory cannot be read as a file.
    const std::function<void()> makers[] = {
        [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", path); },
        [&] { std::filesystem::create_directory(path); },
    };
    for (const auto& make : makers) {
        std::filesystem::remove(path);
        make();
        // symlink_status looks at the link itself, so the final check shows the writes left each
        // node, link or not, as it was.
        const auto kind = std::filesystem::symlink_status(path).type();
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(Settings::density(), 8);
        EXPECT_EQ(Options::fromSettings().profile, PrinterProfile::munbyn);
        Settings::setDensity(12);
        Settings::setProfile(PrinterProfile::phomemo241);
        EXPECT_EQ(Settings::density(), 8);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind);
    }
    // Cancels the pending alarm so it cannot end the program during a later test.
    alarm(0);
}

// Run as a child process by ConcurrentProcessesLoseNoKeys.
TEST(SettingsTest, WriterChild)
{
    const char* prefix = std::getenv("DOTWREN_SETTINGS_WRITER");
    if (!prefix)
        GTEST_SKIP() << "only run as a child of ConcurrentProcessesLoseNoKeys";
    // Uses the parent's settings folder, so all writers share one file.
    setenv("XDG_CONFIG_HOME", std::getenv("DOTWREN_SETTINGS_DIR"), 1);
    for (int i = 0; i < 40; ++i)
        Settings::store().setString(std::string(prefix) + std::to_string(i), "v");
}

TEST(SettingsTest, ConcurrentProcessesLoseNoKeys)
{
    // This is written before the children start, so it must also survive their rewrites of the
    // file.
    Settings::setDensity(5);
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* prefix : { "a", "b", "c" }) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DOTWREN_SETTINGS_WRITER", prefix);
        environment.insert("DOTWREN_SETTINGS_DIR", std::getenv("XDG_CONFIG_HOME"));
        process->setProcessEnvironment(environment);
        // Re-runs this same test program limited to the writer test, with the environment marking
        // it as a child.
        process->start(QStringLiteral("/proc/self/exe"), { "--gtest_filter=SettingsTest.WriterChild" });
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardOutput().toStdString();
    }
    for (const char* prefix : { "a", "b", "c" })
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(Settings::store().string(std::string(prefix) + std::to_string(i)), "v") << prefix << i;
    EXPECT_EQ(Settings::density(), 5);
}

// The locale is read once per process, so each measurement system is checked in a fresh child.
void expectDefaultLabelInLocale(const char* locale, LabelSize expected)
{
    // The threadsafe style starts the test program afresh for the death test instead of only
    // forking, so the child reads the new locale.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    setenv("LC_ALL", locale, 1);
    EXPECT_EXIT(
        {
            const bool ok = Settings::label() == expected && defaultLabel() == expected;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << locale;
}

TEST(SettingsTest, DefaultLabelFollowsTheMeasurementSystem)
{
    // A US locale measures in inches and gets 4 by 6 in, while a German one gets 100 by 150 mm.
    expectDefaultLabelInLocale("en_US.UTF-8", LabelSize { 101.6, 152.4 });
    expectDefaultLabelInLocale("de_DE.UTF-8", LabelSize { 100, 150 });
}

TEST(OptionsTest, DefaultsAndXOffset)
{
    Options options;
    EXPECT_EQ(options.fallbackLabel, (LabelSize { 100, 150 }));
    EXPECT_EQ(options.threshold, 155);
    EXPECT_EQ(options.chunk, 180);
    EXPECT_EQ(options.pacingMs, 8.0);
    EXPECT_EQ(options.port, 9100);
    EXPECT_EQ(options.gapMM, 2.0);
    // The offset comes from the profile until an override is set: -8 for the first profile and 0
    // for the third, then 12 for both.
    EXPECT_EQ(options.xOffset(), -8);
    options.profile = PrinterProfile::phomemo520;
    EXPECT_EQ(options.xOffset(), 0);
    options.setXOffset(12);
    EXPECT_EQ(options.xOffsetOverride, 12);
    options.profile = PrinterProfile::munbyn;
    EXPECT_EQ(options.xOffset(), 12);
}

TEST(OptionsTest, AppOptionsAreReplacedWhole)
{
    // With nothing set the names are empty, and setAppOptions then replaces the whole stored
    // Options.
    EXPECT_TRUE(appOptions().names.empty());
    Options options;
    options.names = { "ITPP130B-9" };
    options.dryRunDir = "/tmp/out";
    setAppOptions(options);
    EXPECT_EQ(appOptions().names, options.names);
    EXPECT_EQ(appOptions().dryRunDir, "/tmp/out");
}

} // namespace
} // namespace dotwren
