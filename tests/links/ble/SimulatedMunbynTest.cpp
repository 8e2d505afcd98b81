/*
 * Checks the simulated printer that reads job bytes. Two joined jobs, fed in slices of 1, 7 or 180
 * bytes or all at once, must yield the same two labels, settings and copy count with no problems.
 * Commands it cannot read are listed as problems and produce no labels.
 */
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/SampleJob.h"

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return { text.begin(), text.end() }; }

TEST(SimulatedMunbynTest, ReadsAJobInSlicesOfAnySize)
{
    const MonoBitmap label = sampleLabel(64, 30);
    auto job = sampleTsplJob(label);
    const auto second = sampleTsplJob(sampleLabel(16, 2), 3);
    job.insert(job.end(), second.begin(), second.end());
    for (const std::size_t slice : { std::size_t(1), std::size_t(7), std::size_t(180), job.size() }) {
        SimulatedMunbyn printer;
        // The last slice is cut short at the end of the job.
        for (std::size_t offset = 0; offset < job.size(); offset += slice)
            printer.receive({ job.begin() + std::ptrdiff_t(offset),
                job.begin() + std::ptrdiff_t(std::min(offset + slice, job.size())) });

        EXPECT_EQ(printer.problems(), std::vector<std::string> {}) << slice;
        const auto labels = printer.labels();
        ASSERT_EQ(labels.size(), 2u) << slice;
        EXPECT_TRUE(labels[0].bitmap == label) << slice;
        EXPECT_EQ(labels[0].settings.at("GAP"), "2 mm,0 mm");
        EXPECT_EQ(labels[1].copies, 3);
        EXPECT_EQ(printer.bytesReceived(), job.size());
    }
}

TEST(SimulatedMunbynTest, ReportsWhatItCannotRead)
{
    SimulatedMunbyn printer;
    // Lines may end in CR LF or in LF alone. A PRINT before any bitmap, an unknown command and a
    // bitmap header with a non-numeric field each add one problem, in that order.
    printer.receive(bytesOf("CLS\r\nPRINT 1,1\nFEED 10\r\nBITMAP 0,0,x,2,1,\n"));
    EXPECT_EQ(printer.problems(),
        (std::vector<std::string> {
            "PRINT without a bitmap", "unknown command: FEED 10", "unreadable BITMAP header" }));
    EXPECT_TRUE(printer.labels().empty());
}

} // namespace
} // namespace dotwren::test
