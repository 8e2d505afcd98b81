/*
 * Tests the TSPL job builder. A job is a text header built from the options and the bitmap size,
 * then the packed raster, then a PRINT trailer whose copy count comes from the argument, not from
 * the options. tsplJobs makes one single-copy job per label for each copy, in collated order. For
 * the Phomemo profiles both functions return the Phomemo job instead, segmented or not according
 * to the profile unless the caller asks for one form.
 */
#include "core/encode/TsplEncoder.h"
#include "core/encode/PhomemoEncoder.h"
#include "tests/support/HexDump.h"
#include "tests/support/TestBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dotwren {
namespace {

using test::bitmapFromRows;
using test::bytesOf;
using test::filledBitmap;
using test::joinBytes;
using test::sameBytes;

TEST(TsplEncoderTest, WholeJobForASmallLabel)
{
    const MonoBitmap bitmap = bitmapFromRows({
        "#........#",
        ".########1",
    });
    // 10 dots at 8 per mm is 1.25 mm, written as 2; 2 rows is 0.25 mm, kept with its decimals.
    // BITMAP uses x -8 when no offset is set. The header lines end in CRLF, the trailer lines in
    // LF only.
    const std::vector<std::uint8_t> expected = joinBytes({
        bytesOf("SIZE 2 mm,0.25 mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 2 mm,0 mm\r\nSPEED 4\r\nDENSITY 8\r\n"
                "REFERENCE 0,0\r\nBITMAP -8,0,2,2,1,"),
        { 0x7F, 0xBF, 0x80, 0x7F },
        bytesOf("\nPRINT 1,1\n"),
    });
    EXPECT_TRUE(sameBytes(tsplJob(bitmap, Options(), 1), expected));
}

TEST(TsplEncoderTest, HeaderAndTrailerFollowTheOptions)
{
    struct Row {
        const char* name;
        int width;
        int height;
        double gapMM;
        int density;
        int speed;
        std::optional<int> xOffset;
        int copies;
        const char* header;
        const char* trailer;
    };
    // Width is rounded up to whole millimetres (813 dots, 101.6 mm, gives 102; 9 dots gives 2).
    // Height and gap are whole numbers without decimals, otherwise two decimals (1219 rows gives
    // 152.38, 2.5 gives 2.50). The offset 24 replaces the default -8.
    const Row rows[] = {
        { "defaults", 800, 1200, 2, 8, 4, {}, 1,
            "SIZE 100 mm,150 mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 2 mm,0 mm\r\nSPEED 4\r\nDENSITY 8\r\nREFERENCE 0,0\r\n"
            "BITMAP -8,0,100,1200,1,",
            "\nPRINT 1,1\n" },
        { "4x6 inches", 813, 1219, 2.5, 8, 4, {}, 1,
            "SIZE 102 mm,152.38 mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 2.50 mm,0 mm\r\nSPEED 4\r\nDENSITY 8\r\n"
            "REFERENCE 0,0\r\nBITMAP -8,0,102,1219,1,",
            "\nPRINT 1,1\n" },
        { "own settings", 9, 8, 0, 15, 2, 24, 3,
            "SIZE 2 mm,1 mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 0 mm,0 mm\r\nSPEED 2\r\nDENSITY 15\r\nREFERENCE 0,0\r\n"
            "BITMAP 24,0,2,8,1,",
            "\nPRINT 1,3\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Options opts;
        opts.gapMM = row.gapMM;
        opts.density = row.density;
        opts.speed = row.speed;
        opts.xOffsetOverride = row.xOffset;
        opts.copies = 5; // the argument counts, not the options
        // All-white labels, so every raster byte, padding included, must be 0xFF.
        const std::vector<std::uint8_t> job = tsplJob(filledBitmap(row.width, row.height, 0xFF), opts, row.copies);
        const std::string header = row.header;
        const std::string trailer = row.trailer;
        // Bytes per row, rounded up, times the height; the job must be exactly header, raster and
        // trailer.
        const std::size_t rasterBytes = static_cast<std::size_t>((row.width + 7) / 8) * row.height;
        ASSERT_EQ(job.size(), header.size() + rasterBytes + trailer.size());
        EXPECT_EQ(std::string(job.begin(), job.begin() + header.size()), header);
        EXPECT_EQ(std::string(job.end() - trailer.size(), job.end()), trailer);
        EXPECT_TRUE(std::all_of(
            job.begin() + header.size(), job.end() - trailer.size(), [](std::uint8_t byte) { return byte == 0xFF; }));
    }
}

TEST(TsplEncoderTest, BlackLabelOf813DotsKeepsTheLastThreeBitsOfEveryRowWhite)
{
    const std::vector<std::uint8_t> job = tsplJob(filledBitmap(813, 4, 0x00), Options(), 1);
    const std::string header
        = "SIZE 102 mm,0.50 mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP 2 mm,0 mm\r\nSPEED 4\r\nDENSITY 8\r\n"
          "REFERENCE 0,0\r\nBITMAP -8,0,102,4,1,";
    // 813 dots fill 101 bytes and 5 dots of the 102nd byte; its 3 spare bits stay white, which
    // gives 0x07.
    std::vector<std::uint8_t> row(102, 0x00);
    row.back() = 0x07;
    EXPECT_TRUE(sameBytes(job, joinBytes({ bytesOf(header), row, row, row, row, bytesOf("\nPRINT 1,1\n") })));
}

TEST(TsplEncoderTest, JobsCollateCopiesWithOnePrintEach)
{
    const std::vector<MonoBitmap> labels { filledBitmap(8, 1, 0xFF), filledBitmap(8, 2, 0xFF),
        filledBitmap(8, 3, 0xFF) };
    Options opts;
    opts.copies = 2;
    // Two copies of three labels make six jobs, ordered labels 1, 2, 3 and then 1, 2, 3 again.
    const auto jobs = tsplJobs(labels, opts);
    ASSERT_EQ(jobs.size(), 6u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i], tsplJob(labels[i % 3], opts, 1));
        EXPECT_EQ(std::string(jobs[i].end() - 11, jobs[i].end()), "\nPRINT 1,1\n");
    }
    // Zero or negative copies give no jobs at all.
    for (int copies : { 0, -1 }) {
        opts.copies = copies;
        EXPECT_TRUE(tsplJobs(labels, opts).empty()) << copies;
    }
}

TEST(TsplEncoderTest, ClassicProfilesGetThePhomemoJob)
{
    struct Row {
        PrinterProfile profile;
        std::optional<bool> asked;
        bool segmented;
    };
    // With no request, phomemo241 gets the one-block job and phomemo520 the segmented one; a
    // request overrides the profile in either direction.
    const Row rows[] = {
        { PrinterProfile::phomemo241, {}, false },
        { PrinterProfile::phomemo520, {}, true },
        { PrinterProfile::phomemo241, true, true },
        { PrinterProfile::phomemo520, false, false },
    };
    const MonoBitmap bitmap = bitmapFromRows({ "#.#.#.#.#.#.", "..##..##..##" });
    for (const Row& row : rows) {
        SCOPED_TRACE(PrinterProfile(row.profile).rawValue() + (row.asked ? " asked" : ""));
        Options opts;
        opts.profile = row.profile;
        const std::vector<std::uint8_t> job = tsplJob(bitmap, opts, 2, row.asked);
        EXPECT_TRUE(sameBytes(job, phomemoJob(bitmap, opts, 2, row.segmented)));
        // The two forms must differ, otherwise the check above could not tell which one was
        // chosen.
        EXPECT_NE(job, phomemoJob(bitmap, opts, 2, !row.segmented));
        // tsplJobs takes its copy count from the options, set to 1 here so that it matches a
        // single job.
        opts.copies = 1;
        EXPECT_EQ(tsplJobs({ bitmap }, opts, row.asked),
            std::vector<std::vector<std::uint8_t>> { phomemoJob(bitmap, opts, 1, row.segmented) });
    }
}

} // namespace
} // namespace dotwren
