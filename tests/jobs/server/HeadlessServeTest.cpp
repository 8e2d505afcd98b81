#include "core/base/FileBytes.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"
#include "core/settings/Options.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"
#include "tests/support/JoinedJobs.h"
#include "tests/support/PngFile.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string shippingLabel = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";

std::string listening(std::uint16_t port) { return "Listening on 127.0.0.1:" + std::to_string(port); }

// The share of dots in which two labels of the same size differ.
double differingShare(const MonoBitmap& a, const MonoBitmap& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return double(differing) / double(a.pixels.size());
}

// The road of a document from another application: lp, the CUPS queue that installPrinter made,
// its socket device, the headless job server, and the job's files in the dry-run folder.
TEST(HeadlessServeTest, ADocumentPrintedThroughCupsLandsInTheDryRunFolder)
{
    PrivateCups cups;
    if (!cups.running())
        GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
    const std::string folder = makeTempDir("jobs");
    const std::uint16_t port = freePort();
    ServeProcess serve(
        DOTWREN_BINARY, { "serve", "--headless", "--dry-run-dir", folder, "--port", std::to_string(port) });
    ASSERT_TRUE(serve.waitForLogLine(listening(port))) << serve.log();
    Setup::installPrinter(port);

    // An application printing a 4x6 inch label chooses that paper size.
    const CommandResult submitted
        = runCommand("/usr/bin/lp -d MUNBYN_ITPP130B -o PageSize=w288h432 '" + shippingLabel + "'");
    ASSERT_EQ(submitted.status, 0) << submitted.output;
    ASSERT_TRUE(serve.waitForLogLine("Job 1: 1 page(s) saved in " + folder, 120000)) << serve.log();

    // CUPS hands the page on through pdftopdf: a PDF of the same page, not the same bytes.
    const Bytes received = readFileBytes(folder + "/job-1.bin");
    ASSERT_EQ(std::string(received.begin(), received.begin() + 5), "%PDF-");
    EXPECT_NE(received, readFileBytes(shippingLabel));

    Options opts = Options::fromSettings();
    opts.dryRunDir = folder;
    const std::vector<MonoBitmap> labels = renderDocument(received, opts);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(readPNG(folder + "/job-1.png"), labels.front());
    EXPECT_EQ(readFileBytes(folder + "/job-1.tspl"), joinedJobs(tsplJobs(labels, opts)));
    const MonoBitmap submittedLabel = renderDocument(readFileBytes(shippingLabel), opts).front();
    ASSERT_EQ(labels.front().width, submittedLabel.width);
    ASSERT_EQ(labels.front().height, submittedLabel.height);
    EXPECT_LT(differingShare(labels.front(), submittedLabel), 0.01);
}

TEST(HeadlessServeTest, ABusyPortEndsTheServerWithItsErrorLine)
{
    const std::uint16_t port = freePort();
    ServeProcess first(DOTWREN_SIMULATED_BINARY, { "serve", "--headless", "--port", std::to_string(port) });
    ASSERT_TRUE(first.waitForLogLine(listening(port))) << first.log();
    ServeProcess second(DOTWREN_SIMULATED_BINARY, { "app", "--headless", "--port", std::to_string(port) });
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(second.log().ends_with("] Error: Port " + std::to_string(port)
        + " is already in use. Quit the other copy of Dotwren (or the app using that port), then open "
          "Dotwren again.\n"))
        << second.log();
}

// Serving makes the run's printer model the persisted one, unless jobs only go to a dry-run folder.
// The simulated printers stand in for Bluetooth, which start-up asks about without a dry-run folder.
TEST(HeadlessServeTest, ThePersistedProfileFollowsTheRunWithoutDryRunFolder)
{
    const std::uint16_t port = freePort();
    {
        ServeProcess serve(DOTWREN_SIMULATED_BINARY,
            { "serve", "--headless", "--profile", "phomemo-d520bt", "--dry-run-dir", makeTempDir("jobs"), "--port",
                std::to_string(port) });
        ASSERT_TRUE(serve.waitForLogLine(listening(port))) << serve.log();
        EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
    }
    ServeProcess serve(
        DOTWREN_SIMULATED_BINARY, { "serve", "--profile", "phomemo-d520bt", "--port", std::to_string(port) });
    ASSERT_TRUE(serve.waitForLogLine(listening(port))) << serve.log();
    EXPECT_EQ(Settings::profile(), PrinterProfile::phomemo520);
}

} // namespace
} // namespace dotwren::test
