/*
 * Checks the process-wide store for the last failed print job and the app-mode switch. The store
 * starts empty, keeps one job at a time, and is emptied by storing nullopt. No test here turns app
 * mode off again, so the test that sets it comes after the one expecting it off.
 */
#include "jobs/status/FailedJob.h"
#include "jobs/status/AppMode.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

// Width 8 times height 2 gives 16 pixels, all set to the same fill byte.
MonoBitmap smallLabel(std::uint8_t fill) { return MonoBitmap { 8, 2, std::vector<std::uint8_t>(16, fill) }; }

TEST(FailedJobTest, NothingIsStoredAtStart)
{
    EXPECT_FALSE(hasFailedJob());
    EXPECT_FALSE(lastFailedJob());
    EXPECT_FALSE(isAppMode());
}

TEST(FailedJobTest, KeepsTheJobAsSubmittedUntilCleared)
{
    Options opts;
    opts.copies = 3;
    opts.names = { "D520BT" };
    // Two labels that differ only in fill, so the check below also proves their order is kept.
    setLastFailedJob(FailedJob { PrintContent::labels({ smallLabel(0x00), smallLabel(0xFF) }), opts, "Batch" });
    ASSERT_TRUE(hasFailedJob());
    std::optional<FailedJob> job = lastFailedJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->content.kind(), PrintContent::Kind::labels);
    EXPECT_EQ(job->content.bitmaps(), (std::vector<MonoBitmap> { smallLabel(0x00), smallLabel(0xFF) }));
    EXPECT_TRUE(job->content.bytes().empty());
    EXPECT_EQ(job->opts.copies, 3);
    EXPECT_EQ(job->opts.names, std::vector<std::string> { "D520BT" });
    EXPECT_EQ(job->title, "Batch");

    // A read is a copy: changing it leaves the store alone.
    job->title = "changed";
    EXPECT_EQ(lastFailedJob()->title, "Batch");

    // A document replaces the labels job: its bytes come back, and it has no bitmaps.
    const std::vector<std::uint8_t> pdf { '%', 'P', 'D', 'F', '-', '1', '.', '4' };
    setLastFailedJob(FailedJob { PrintContent::document(pdf), Options(), "Invoice" });
    EXPECT_EQ(lastFailedJob()->content, PrintContent::document(pdf));
    EXPECT_TRUE(lastFailedJob()->content.bitmaps().empty());

    // Storing nullopt is how the store is emptied; both queries then report nothing.
    setLastFailedJob(std::nullopt);
    EXPECT_FALSE(hasFailedJob());
    EXPECT_FALSE(lastFailedJob());
}

TEST(FailedJobTest, AppModeStaysSetOnceSet)
{
    setAppMode(true);
    EXPECT_TRUE(isAppMode());
}

} // namespace
} // namespace dotwren
