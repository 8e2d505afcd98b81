#include "core/base/FileBytes.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"
#include "core/settings/Options.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"
#include "tests/support/JobClient.h"
#include "tests/support/JoinedJobs.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PngFile.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace dotwren::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string shippingLabel = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";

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
    ServeProcess serve(DOTWREN_BINARY, { "serve", "--headless", "--dry-run-dir", folder, "--port", "0" });
    const std::uint16_t port = serve.waitForListeningPort();
    ASSERT_NE(port, 0) << serve.log();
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
    ServeProcess first(DOTWREN_SIMULATED_BINARY, { "serve", "--headless", "--port", "0" });
    const std::uint16_t port = first.waitForListeningPort();
    ASSERT_NE(port, 0) << first.log();
    ServeProcess second(DOTWREN_SIMULATED_BINARY, { "app", "--headless", "--port", std::to_string(port) });
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(second.log().ends_with("] Error: Port " + std::to_string(port)
        + " is already in use. Quit the other copy of Dotwren (or the app using that port), then open "
          "Dotwren again.\n"))
        << second.log();
}

void setDescriptorLimit(pid_t pid, rlim_t soft)
{
    rlimit limit {};
    prlimit(pid, RLIMIT_NOFILE, nullptr, &limit);
    limit.rlim_cur = soft;
    prlimit(pid, RLIMIT_NOFILE, &limit, nullptr);
}

TEST(HeadlessServeTest, RunningOutOfDescriptorsHoldsJobsBackWithOneLogLine)
{
    const std::string folder = makeTempDir("jobs");
    ServeProcess serve(DOTWREN_BINARY, { "serve", "--headless", "--dry-run-dir", folder, "--port", "0" });
    const std::uint16_t port = serve.waitForListeningPort();
    ASSERT_NE(port, 0) << serve.log();
    const pid_t pid = pid_t(serve.pid());
    rlimit normal {};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &normal), 0);
    // Those open stay open, but no new descriptor can be had. The waiting accept took its descriptor
    // before the limit came down: an empty job, which needs no other, brings the server back to accept.
    setDescriptorLimit(pid, 0);
    close(connectLoopback(port));
    ASSERT_TRUE(serve.waitForLogLine("] Job 1: received 0 bytes")) << serve.log();

    const Bytes document = labelPdf(1);
    sendJob(port, document);
    const std::string refused = "] Cannot accept a connection: Too many open files";
    ASSERT_TRUE(serve.waitForLogLine(refused)) << serve.log();
    // Time for the server to try again a few times before descriptors free up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    setDescriptorLimit(pid, normal.rlim_cur);

    ASSERT_TRUE(serve.waitForLogLine("] Job 2: 1 page(s) saved in " + folder)) << serve.log();
    EXPECT_EQ(occurrences(serve.log(), refused), 1) << serve.log();
    EXPECT_EQ(readFileBytes(folder + "/job-2.bin"), document);
}

// Resident memory of the process in bytes.
std::size_t residentBytes(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0;
    statm >> pages >> pages;
    return pages * std::size_t(sysconf(_SC_PAGESIZE));
}

TEST(HeadlessServeTest, TheIdleServerGivesBackTheMemoryOfABigJob)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators hand big blocks back to the system themselves";
#endif
    const std::string folder = makeTempDir("jobs");
    ServeProcess serve(DOTWREN_BINARY, { "serve", "--headless", "--dry-run-dir", folder, "--port", "0" });
    const std::uint16_t port = serve.waitForListeningPort();
    ASSERT_NE(port, 0) << serve.log();
    const pid_t pid = pid_t(serve.pid());
    // The server closes the connection once the job is done and its memory handed back.
    printJob(port, labelPdf(1));
    const std::size_t before = residentBytes(pid);
    // 150 labels of 813 x 1219 dots: about 150 MB of bitmaps at once.
    printJob(port, labelPdf(150));
    const std::size_t after = residentBytes(pid);
    ASSERT_TRUE(serve.waitForLogLine("] Job 2: 150 page(s) saved in " + folder)) << serve.log();
    RecordProperty("resident_mb", std::to_string(before >> 20) + " -> " + std::to_string(after >> 20));
    EXPECT_LT(after, before + (32u << 20))
        << "resident " << (before >> 20) << " MB before the job, " << (after >> 20) << " MB after";
}

// Serving makes the run's printer model the persisted one, unless jobs only go to a dry-run folder.
// The simulated printers stand in for Bluetooth, which start-up asks about without a dry-run folder.
TEST(HeadlessServeTest, ThePersistedProfileFollowsTheRunWithoutDryRunFolder)
{
    {
        ServeProcess serve(DOTWREN_SIMULATED_BINARY,
            { "serve", "--headless", "--profile", "phomemo-d520bt", "--dry-run-dir", makeTempDir("jobs"), "--port",
                "0" });
        ASSERT_NE(serve.waitForListeningPort(), 0) << serve.log();
        EXPECT_EQ(Settings::profile(), PrinterProfile::munbyn);
    }
    ServeProcess serve(
        DOTWREN_SIMULATED_BINARY, { "serve", "--headless", "--profile", "phomemo-d520bt", "--port", "0" });
    ASSERT_NE(serve.waitForListeningPort(), 0) << serve.log();
    EXPECT_EQ(Settings::profile(), PrinterProfile::phomemo520);
}

} // namespace
} // namespace dotwren::test
