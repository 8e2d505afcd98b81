#include "jobs/server/JobServer.h"

#include "core/base/FileBytes.h"
#include "core/render/Renderer.h"
#include "jobs/notices/Notifications.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/server/JobSpool.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/FolderNames.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace dotwren {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::occurrences;

// A printing server started over a spool that a server which died left behind.
class LeftJobsTest : public test::SimPrintersTest {
protected:
    void SetUp() override
    {
        test::SimPrintersTest::SetUp();
        // A state folder of the test's own: the spool of another test is none of its business.
        setenv("XDG_STATE_HOME", test::makeTempDir("state").c_str(), 1);
        spool = JobSpool::defaultPath();
        fs::create_directories(spool);
        radio->addDevice(munbyn());
    }

    void leave(const std::string& name, const Bytes& document) { writeFileBytes(spool + "/" + name, document); }

    void startServer()
    {
        Options base;
        base.headless = !isAppMode();
        const std::size_t before = test::listenedPorts(log.text()).size();
        JobServer(0, base).start();
        ASSERT_TRUE(log.waitFor("] " + test::listeningLead, int(before) + 1)) << log.text();
        port = test::listenedPorts(log.text()).at(before);
    }

    // The Bluetooth simulation and the status hub deliver on the main thread, so it keeps turning.
    bool waitForLine(const std::string& line)
    {
        return test::processUntil([&] { return occurrences(log.text(), line) > 0; }, std::chrono::seconds(60));
    }

    std::vector<MonoBitmap> printedLabels() const
    {
        std::vector<MonoBitmap> labels;
        for (const test::SimulatedMunbyn::Label& label : printer->labels())
            labels.push_back(label.bitmap);
        return labels;
    }

    static std::vector<MonoBitmap> labelsOf(const Bytes& document)
    {
        // The printer takes rows of whole bytes: labels come back padded to a multiple of 8 dots.
        std::vector<MonoBitmap> labels = renderDocument(document, Options::fromSettings());
        for (MonoBitmap& label : labels) {
            const int padded = (label.width + 7) / 8 * 8;
            MonoBitmap wide { padded, label.height,
                std::vector<std::uint8_t>(std::size_t(padded) * label.height, 255) };
            for (int y = 0; y < label.height; ++y)
                std::copy_n(label.pixels.begin() + std::ptrdiff_t(y) * label.width, label.width,
                    wide.pixels.begin() + std::ptrdiff_t(y) * padded);
            label = wide;
        }
        return labels;
    }

    test::StderrCapture log;
    std::string spool;
    std::uint16_t port = 0;
};

// Nothing of it reached the printer, so printing it now prints it once; the job that comes next
// follows it, and nothing is left behind.
TEST_F(LeftJobsTest, AJobThatNeverReachedThePrinterIsPrintedAgainBeforeTheNextJob)
{
    const Bytes left = labelPdf(2, "Left behind");
    leave("00001765000000000001-4242.job", left);
    // Half written when the server died: it was never accepted.
    leave("00001765000000000002-4242.part", labelPdf(1, "Half"));
    std::vector<std::string> whileConnecting;
    radio->atNextScanStart([&] { whileConnecting = test::folderNames(spool); });
    startServer();
    const Bytes next = labelPdf(1, "Next");
    test::sendJob(port, next);
    ASSERT_TRUE(waitForLine("] Next: printed 1 page(s)\n")) << log.text();

    const std::string text = log.text();
    EXPECT_LT(text.find("] Left behind: printed 2 page(s)\n"), text.find("] Job 1: received")) << text;
    EXPECT_EQ(occurrences(text, "Half"), 0) << text;
    // Being printed again, it is marked so: should this print end the server too, it is not tried a third time.
    EXPECT_EQ(whileConnecting, std::vector<std::string> { "00001765000000000001-4242.again" });
    std::vector<MonoBitmap> expected = labelsOf(left);
    expected.push_back(labelsOf(next).front());
    EXPECT_EQ(printedLabels(), expected);
    EXPECT_TRUE(test::folderNames(spool).empty());
}

// A spool that cannot be had keeps no job from printing: the server says so once and prints.
TEST_F(LeftJobsTest, WithoutASpoolJobsPrintAllTheSame)
{
    fs::remove(spool);
    writeFileBytes(spool, labelPdf(1, "Not a folder"));
    startServer();
    const Bytes job = labelPdf(1, "Printed anyway");
    test::sendJob(port, job);
    ASSERT_TRUE(waitForLine("] Printed anyway: printed 1 page(s)\n")) << log.text();
    EXPECT_EQ(
        occurrences(log.text(), "] Jobs are not kept for a restart: Cannot open " + spool + ": Not a directory\n"), 1)
        << log.text();
    EXPECT_EQ(printedLabels(), labelsOf(job));
}

class PartlySentJobTest : public LeftJobsTest, public testing::WithParamInterface<std::string> { };

// Some of it may have printed, or printing it once already ended the server: printed again unasked, a
// label could come out twice. The desktop application offers it for "Try Again" instead.
TEST_P(PartlySentJobTest, IsOfferedForTryAgainAndPrintsWholeWhenAsked)
{
    const auto notices = std::make_shared<test::RecordingNotifications>();
    Notifications::install(notices);
    setAppMode(true);
    const Bytes left = labelPdf(2, "Half sent");
    leave("00001765000000000001-4242" + GetParam(), left);
    // Offered after those that print, which would clear the offer.
    const Bytes unsent = labelPdf(1, "Unsent");
    leave("00001765000000000002-4242.job", unsent);
    startServer();
    ASSERT_TRUE(waitForLine("] Half sent: The label didn’t finish printing. Dotwren stopped while printing it. "
                            "Check which labels printed, then try again.\n"))
        << log.text();

    EXPECT_EQ(printedLabels(), labelsOf(unsent));
    EXPECT_TRUE(hasFailedJob());
    ASSERT_TRUE(test::processUntil([&] { return !notices->notices().empty(); }));
    EXPECT_EQ(notices->notices()[0].title, "The label didn’t finish printing");
    EXPECT_EQ(notices->notices()[0].category, "failure");
    const auto lastError = StatusCenter::shared().snapshot().lastError;
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->error.recovery, Recovery::tryAgain);
    EXPECT_TRUE(test::folderNames(spool).empty());

    // Asked, it prints whole from its first label.
    retryLastFailedJob();
    ASSERT_TRUE(waitForLine("] Half sent: printed 2 page(s)\n")) << log.text();
    std::vector<MonoBitmap> expected = labelsOf(unsent);
    for (const MonoBitmap& label : labelsOf(left))
        expected.push_back(label);
    EXPECT_EQ(printedLabels(), expected);
    setAppMode(false);
    Notifications::install(nullptr);
}

// Sent in part, or being printed again after a restart.
INSTANTIATE_TEST_SUITE_P(Stages, PartlySentJobTest, testing::Values(".sending", ".again"),
    [](const testing::TestParamInfo<std::string>& info) { return info.param.substr(1); });

} // namespace
} // namespace dotwren
