/*
 * Checks a process-wide cancel flag. Raising it twice, or resetting it twice, leaves the same
 * state, and a change made on one thread is seen on another.
 */
#include "jobs/status/JobControl.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace dotwren {
namespace {

TEST(JobControlTest, CancelRaisesTheFlagUntilReset)
{
    EXPECT_FALSE(JobControl::isCancelled());
    JobControl::cancel();
    EXPECT_TRUE(JobControl::isCancelled());
    JobControl::cancel();
    EXPECT_TRUE(JobControl::isCancelled());
    JobControl::reset();
    EXPECT_FALSE(JobControl::isCancelled());
    JobControl::reset();
    EXPECT_FALSE(JobControl::isCancelled());
}

TEST(JobControlTest, ACancelFromAnotherThreadIsSeen)
{
    // Joining before the check orders the write ahead of the read, so the flag must be seen.
    std::thread canceller([] { JobControl::cancel(); });
    canceller.join();
    EXPECT_TRUE(JobControl::isCancelled());
    // Four threads keep reading while the reset runs; the flag must still read lowered after they
    // are joined.
    std::vector<std::thread> pollers;
    for (int i = 0; i < 4; ++i)
        pollers.emplace_back([] {
            for (int n = 0; n < 1000; ++n)
                JobControl::isCancelled();
        });
    JobControl::reset();
    for (std::thread& poller : pollers)
        poller.join();
    EXPECT_FALSE(JobControl::isCancelled());
}

} // namespace
} // namespace dotwren
