/*
 * Tests wrapping payloads in Phomemo frames: a 7E mark at each end, and between them 01, a
 * two-byte length low byte first, the payload and a one-byte checksum, where any 7D or 7E inside
 * is sent as 7D followed by 01 or 02. Frames are checked byte for byte, and random payloads are
 * read back through the test frame reader. The probe helpers are checked as fixed byte strings and
 * sizes.
 */
#include "core/phomemo/PhomemoFraming.h"

#include "tests/support/ByteText.h"
#include "tests/support/PhomemoFrameReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace dotwren {
namespace {

using test::hexBytes;
using test::hexPairs;
using test::textBytes;

TEST(PhomemoFramingTest, SerialRequestFramesByteForByte)
{
    // 0A 00 is the length 10, low byte first; 6B is the checksum before the closing mark.
    const auto expected = hexBytes("7E 01 0A 00 53 53 53 47 45 54 53 4E 0D 0A 6B 7E");
    EXPECT_EQ(hexPairs(phomemoFrame(textBytes("SSSGETSN\r\n"))), hexPairs(expected));
    EXPECT_EQ(hexPairs(phomemoHello()), hexPairs(expected));
}

TEST(PhomemoFramingTest, EscapesMarksInLengthPayloadAndChecksum)
{
    struct Row {
        const char* what;
        std::vector<std::uint8_t> payload;
        const char* frame;
    };
    // Escaping also covers the checksum, as the empty payload whose checksum is 7E shows; the last
    // row shows that 01 and 02 without a 7D before them are left alone.
    const Row rows[] = {
        { "empty payload, checksum 7E", {}, "7E 01 00 00 7D 02 7E" },
        { "7D and 7E in the payload", { 0x7D, 0x7E }, "7E 01 02 00 7D 01 7D 02 7F 7E" },
        { "checksum 7D", { 0x02 }, "7E 01 01 00 02 7D 01 7E" },
        { "escape lookalikes stay", { 0x01, 0x02 }, "7E 01 02 00 01 02 7F 7E" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(hexPairs(phomemoFrame(row.payload)), row.frame) << row.what;
}

TEST(PhomemoFramingTest, EscapesMarksInTheLength)
{
    // 126 bytes: the low length byte is 7E; 0x7D7E bytes: both length bytes are marks.
    const auto short126 = phomemoFrame(std::vector<std::uint8_t>(126, 0x20));
    EXPECT_EQ(hexPairs(std::span(short126).first(5)), "7E 01 7D 02 00");
    // 0x7D7E is 32126 bytes; written low byte first, the length is 7E 7D, and both bytes are
    // escaped.
    const auto long32126 = phomemoFrame(std::vector<std::uint8_t>(0x7D7E, 0x20));
    EXPECT_EQ(hexPairs(std::span(long32126).first(6)), "7E 01 7D 02 7D 01");
}

TEST(PhomemoFramingTest, RandomPayloadsComeBackUnchanged)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> size(0, 700);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> payload(size(random));
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(round % 3 == 0 ? 0x7D + byte(random) % 2 : byte(random));
        const auto frame = phomemoFrame(payload);
        // Only the two outer marks may be 7E.
        EXPECT_EQ(std::count(frame.begin() + 1, frame.end() - 1, 0x7E), 0) << round;
        const auto frames = test::PhomemoFrameReader::framesOf(frame);
        ASSERT_EQ(frames.size(), 1u) << round;
        EXPECT_TRUE(frames[0].valid) << round;
        EXPECT_EQ(frames[0].payload, payload) << round;
    }
}

TEST(PhomemoFramingTest, LargestPayloadFramesAndOneMoreIsRefused)
{
    // 65535 is the most the two length bytes can hold; one byte more throws std::length_error.
    const std::vector<std::uint8_t> largest(65535, 0x41);
    const auto frames = test::PhomemoFrameReader::framesOf(phomemoFrame(largest));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].valid);
    EXPECT_EQ(frames[0].payload.size(), 65535u);
    EXPECT_THROW(phomemoFrame(std::vector<std::uint8_t>(65536, 0x41)), std::length_error);
}

TEST(PhomemoFramingTest, ProbeConstants)
{
    // The retry is the hello's text sent unframed, with a CRLF in front.
    EXPECT_EQ(phomemoRetry(), textBytes("\r\nSSSGETSN\r\n"));
    EXPECT_EQ(phomemoRetry().size(), 12u);
    EXPECT_EQ(phomemoQuery(), textBytes("SSSGETBMAPMODE\r\nSSSGETVERSION\r\nSSSGETCAP\r\nBTVER\r\n"));
    // 49 bytes: 16, 15, 11 and 7 for the four CRLF-ended commands.
    EXPECT_EQ(phomemoQuery().size(), 49u);
    // 16 bytes: 4 bytes before the 10-byte text, then the checksum and the closing mark.
    EXPECT_EQ(phomemoHello().size(), 16u);
    EXPECT_EQ(phomemoFrameSize, 256u);
}

} // namespace
} // namespace dotwren
