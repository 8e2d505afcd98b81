/*
 * Checks how runJobReporting reports a job's outcome with app mode on and a recording notifier and
 * announcer installed. Each outcome is checked on three channels: the stderr log, the spoken
 * announcements and the posted notices. A printed job is logged and spoken. A failed job is
 * logged, spoken, posted as a notice and kept as the failed job. A cancelled job is only logged.
 * The retry tests queue retryLastFailedJob on jobQueue and sync that queue before checking, so the
 * retry has run when the assertions look.
 */
#include "jobs/pipeline/JobReporting.h"
#include "jobs/notices/Notifier.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/JobControl.h"
#include "jobs/status/StatusCenter.h"

#include "tests/support/MainLoop.h"
#include "tests/support/RecordingAnnouncer.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/StderrCapture.h"

#include <atomic>

namespace dotwren::test {
namespace {

// Jobs reported as in the desktop application, with a screen reader on.
class JobReportingTest : public SimPrintersTest {
protected:
    void SetUp() override
    {
        SimPrintersTest::SetUp();
        setAppMode(true);
        Notifications::install(notices);
        Announcer::install(speech);
    }

    void TearDown() override
    {
        // Uninstalling with nullptr before the base tear-down keeps later tests from reporting
        // into this fixture's recorders, which go away with it.
        Notifications::install(nullptr);
        Announcer::install(nullptr);
        SimPrintersTest::TearDown();
    }

    // What was spoken once the announcements made so far have been worked off.
    std::vector<std::string> spoken()
    {
        // An empty task run with sync returns only after every announcement queued before it has
        // run, so the recorder holds them all.
        announcementQueue().sync([] {});
        return speech->spoken();
    }

    // Every page is the same sample label, so labels(3) gives a three-page job.
    static PrintContent labels(int count) { return PrintContent::labels(std::vector(count, sampleLabel(96, 40))); }

    Options opts;
    std::shared_ptr<RecordingNotifications> notices = std::make_shared<RecordingNotifications>();
    std::shared_ptr<RecordingAnnouncer> speech = std::make_shared<RecordingAnnouncer>(true);
};

TEST_F(JobReportingTest, APrintedJobIsLoggedAndAnnounced)
{
    // A device must be added before a job can print; without one, as in the next test, the job
    // fails with printerNotFound.
    radio->addDevice(munbyn());
    struct Row {
        int labels;
        std::string log;
        std::string spoken;
    };
    const Row rows[] = {
        { 1, "] One: printed 1 page(s)\n", "Label printed" },
        { 3, "] Three: printed 3 page(s)\n", "3 labels printed" },
    };
    for (const Row& row : rows) {
        const std::string title = row.labels == 1 ? "One" : "Three";
        testing::internal::CaptureStderr();
        EXPECT_TRUE(runJobReporting(labels(row.labels), opts, title));
        EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), row.log));
        // Speech from earlier rows stays recorded, so only the last announcement belongs to this
        // row.
        EXPECT_EQ(spoken().back(), row.spoken);
    }
    EXPECT_TRUE(notices->notices().empty());
}

TEST_F(JobReportingTest, AFailedJobIsLoggedNotifiedAndAnnounced)
{
    testing::internal::CaptureStderr();
    // No device was added, so the job fails and runJobReporting returns false.
    EXPECT_FALSE(runJobReporting(labels(1), opts, "Lost"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, "] Lost: " + UserError::printerNotFound.description() + "\n")) << log;
    ASSERT_EQ(notices->notices().size(), 1u);
    EXPECT_EQ(notices->notices()[0].body, UserError::printerNotFound.message);
    EXPECT_EQ(spoken(), std::vector<std::string> { "Label didn’t print. " + UserError::printerNotFound.title });
    EXPECT_TRUE(hasFailedJob());
}

TEST_F(JobReportingTest, ACancelledJobIsOnlyLogged)
{
    setTimeScale(0.1);
    radio->addDevice(munbyn());
    std::atomic<int> result = -1;
    testing::internal::CaptureStderr();
    // The job runs on the job queue so this thread can keep the main loop turning and cancel it
    // midway; result stays -1 until the job returns.
    jobQueue().async([&] {
        result = runJobReporting(PrintContent::labels(std::vector(4, sampleLabel(800, 400))), opts, "Stopped");
    });
    // Cancelling only after the printer has received bytes makes the cancel land on a job already
    // sending.
    ASSERT_TRUE(processUntil([&] { return printer->bytesReceived() > 0; }));
    JobControl::cancel();
    ASSERT_TRUE(processUntil([&] { return result >= 0; }));
    const std::string log = testing::internal::GetCapturedStderr();
    // A cancelled job returns false like a failure, yet posts no notice, says nothing and is not
    // stored for retry.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(contains(log, "] Stopped: " + UserError::cancelled.description() + "\n")) << log;
    EXPECT_TRUE(notices->notices().empty());
    EXPECT_TRUE(spoken().empty());
    EXPECT_FALSE(hasFailedJob());
}

TEST_F(JobReportingTest, RetryRunsTheStoredJobAgainUntilItPrints)
{
    // With no failed job stored, a retry does nothing and posts no notice.
    retryLastFailedJob();
    jobQueue().sync([] {});
    EXPECT_TRUE(notices->notices().empty());

    EXPECT_FALSE(runJobReporting(labels(2), opts, "Again"));
    ASSERT_TRUE(hasFailedJob());
    // With the printer present, the retried job prints both of its labels, clears the stored job
    // and becomes the last job under its own title.
    radio->addDevice(munbyn());
    retryLastFailedJob();
    jobQueue().sync([] {});
    EXPECT_FALSE(hasFailedJob());
    EXPECT_EQ(printer->labels().size(), 2u);
    EXPECT_EQ(StatusCenter::shared().snapshot().lastJob->title, "Again");
}

TEST_F(JobReportingTest, ARetryThatPrintsNamesTheStoredJobItRan)
{
    std::atomic<int> calls = 0;
    std::atomic<std::uint64_t> printedNumber = 0;
    const auto printed = [&](std::uint64_t number) {
        ++calls;
        printedNumber = number;
    };
    EXPECT_FALSE(runJobReporting(labels(2), opts, "Batch"));
    const std::optional<std::uint64_t> batch = lastFailedJobNumber();
    ASSERT_TRUE(batch);
    // The retry still finds no printer, so the callback is not called.
    retryLastFailedJob(printed);
    jobQueue().sync([] {});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(lastFailedJobNumber(), batch) << "the same job failing again keeps its number";

    // A new failure replaces the stored job and gets a new number.
    EXPECT_FALSE(runJobReporting(labels(1), opts, "Other"));
    const std::optional<std::uint64_t> other = lastFailedJobNumber();
    ASSERT_TRUE(other);
    EXPECT_NE(other, batch);
    radio->addDevice(munbyn());
    retryLastFailedJob(printed);
    jobQueue().sync([] {});
    EXPECT_EQ(calls, 1);
    // The callback receives the number of the stored job that printed, and no failed job remains
    // afterwards.
    EXPECT_EQ(printedNumber, *other);
    EXPECT_FALSE(lastFailedJobNumber());
}

} // namespace
} // namespace dotwren::test
