/*
 * Checks the reply parser for the printer's byte stream. Frames 0x7E 0x01 0x7E and 0x7E 0x00 0x7E
 * become accepted and rejected replies, and complete lines that begin with "SSS" and hold a key
 * before a colon fill the status map. Most rows go through fed, which splits one stream into
 * chunks and collects every reply, so each row is checked whole, cut at every offset, and fed one
 * byte at a time. Further tests pin the 256-byte line cap, the cover and segmented rules read from
 * status, and a seeded random run that compares piecewise feeding with whole feeding and also runs
 * phomemoTranscript.
 */
#include "core/phomemo/PhomemoReplies.h"
#include "core/phomemo/PhomemoTranscript.h"

#include "tests/support/ByteText.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace dotwren {
namespace {

using Reply = PhomemoReplies::Reply;
using Status = std::map<std::string, std::string>;
using test::hexBytes;
using test::joined;
using test::textBytes;

constexpr Reply ok = Reply::accepted;
constexpr Reply again = Reply::rejected;

// Keeps the parser beside the replies so that tests can check both the replies returned and the
// state the parser is left in (status, framed, tail and line) after the last chunk.
struct Outcome {
    std::vector<Reply> replies;
    PhomemoReplies parser;
};

// Feeds the stream in the given pieces: cuts are the offsets where one chunk ends and the next begins.
Outcome fed(const std::vector<std::uint8_t>& stream, const std::vector<std::size_t>& cuts)
{
    Outcome outcome;
    std::size_t start = 0;
    // Each call hands the parser the bytes from the previous cut up to end, so cuts must be
    // ascending and no larger than the stream size. A cut equal to start gives an empty span, and
    // the rows exercise this at cut 0 and at cut equal to the size.
    auto feed = [&](std::size_t end) {
        const auto got = outcome.parser.receive(std::span(stream).subspan(start, end - start));
        outcome.replies.insert(outcome.replies.end(), got.begin(), got.end());
        start = end;
    };
    for (std::size_t cut : cuts)
        feed(cut);
    // The final feed covers whatever follows the last cut; with no cuts it is the whole stream in
    // one call.
    feed(stream.size());
    return outcome;
}

// One stream with the replies and final status it must give however it is chunked; status holds
// only keys reported by a line that a line feed has ended.
struct StreamRow {
    const char* what;
    std::vector<std::uint8_t> stream;
    std::vector<Reply> replies;
    Status status;
};

// The rows pin the edge cases. A colon straight after SSS gives an empty key and no entry, values
// are trimmed of blanks and keep later colons, and only a line feed ends a line. A closing 0x7E
// can open the next frame, so 7E017E017E gives two replies. In "acknowledgement inside a line" the
// frame is taken out of the middle of the line, so Q2 and 41X join into Q241X while the frame
// still yields one ok.
std::vector<StreamRow> streamRows()
{
    return {
        { "accepted", hexBytes("7E017E"), { ok }, {} },
        { "rejected", hexBytes("7E007E"), { again }, {} },
        { "overlapping acknowledgements", hexBytes("7E017E017E"), { ok, ok }, {} },
        { "accepted then rejected, overlapping", hexBytes("7E017E007E"), { ok, again }, {} },
        { "other middle byte", hexBytes("7E027E 7E7E7E"), {}, {} },
        { "serial number", textBytes("SSSGETSN:Q232E1234\r\n"), {}, { { "GETSN", "Q232E1234" } } },
        { "blanks trimmed", textBytes("SSSGETCAP: OPEN  \r\n"), {}, { { "GETCAP", "OPEN" } } },
        { "colon at position 3", textBytes("SSS:x\n"), {}, {} },
        { "first colon at position 3", textBytes("SSS:A:1\n"), {}, {} },
        { "one-letter key", textBytes("SSSA:1\n"), {}, { { "A", "1" } } },
        { "empty value", textBytes("SSSK:\n"), {}, { { "K", "" } } },
        { "value keeps later colons", textBytes("SSSKEY:a:b\n"), {}, { { "KEY", "a:b" } } },
        { "later report replaces", textBytes("SSSA:1\nSSSA:2\n"), {}, { { "A", "2" } } },
        { "no line feed yet", textBytes("SSSA:1\r"), {}, {} },
        { "not at the line start", textBytes("xSSSA:1\n"), {}, {} },
        { "no colon", textBytes("SSSGETSN Q1\n"), {}, {} },
        { "lower-case prefix", textBytes("sssA:1\n"), {}, {} },
        { "carriage return does not end a line", textBytes("SSSA:1\rSSSB:2\n"), {}, { { "A", "1SSSB:2" } } },
        { "acknowledgement inside a line",
            joined({ textBytes("SSSGETSN:Q2"), hexBytes("7E017E"), textBytes("41X\r\n") }), { ok },
            { { "GETSN", "Q241X" } } },
        { "high and control bytes are skipped", joined({ textBytes("SSSA:"), hexBytes("80FF0109"), textBytes("1\n") }),
            {}, { { "A", "1" } } },
        { "acknowledgements around status lines",
            joined({ hexBytes("7E017E"), textBytes("SSSGETBMAPMODE:4\r\nSSSGETCAP:CLOSE\r\n"), hexBytes("7E007E") }),
            { ok, again }, { { "GETBMAPMODE", "4" }, { "GETCAP", "CLOSE" } } },
    };
}

TEST(PhomemoRepliesTest, SameResultWhereverTheStreamIsCut)
{
    for (const StreamRow& row : streamRows()) {
        SCOPED_TRACE(row.what);
        // cut runs from 0 to the size inclusive, so both an empty first chunk and an empty last
        // chunk are fed.
        for (std::size_t cut = 0; cut <= row.stream.size(); ++cut) {
            const Outcome outcome = fed(row.stream, { cut });
            EXPECT_EQ(outcome.replies, row.replies) << "cut at " << cut;
            EXPECT_EQ(outcome.parser.status, row.status) << "cut at " << cut;
            // framed is expected true exactly when the row holds an acknowledgement, so status
            // lines alone never set it.
            EXPECT_EQ(outcome.parser.framed, !row.replies.empty()) << "cut at " << cut;
        }
        // Cuts 0 to size-1 make the first chunk empty and every later chunk one byte long.
        std::vector<std::size_t> everyByte(row.stream.size());
        std::iota(everyByte.begin(), everyByte.end(), 0);
        const Outcome byByte = fed(row.stream, everyByte);
        EXPECT_EQ(byByte.replies, row.replies);
        EXPECT_EQ(byByte.parser.status, row.status);
    }
}

// After 7E 01 the frame is not complete, so there is no reply and framed stays false. The closing
// 7E in the next call completes it, and tail then holds all three frame bytes even though they
// came in two calls.
TEST(PhomemoRepliesTest, AcknowledgementSplitAcrossCallsIsFoundOnTheCallThatCompletesIt)
{
    PhomemoReplies parser;
    EXPECT_TRUE(parser.receive(hexBytes("7E01")).empty());
    EXPECT_FALSE(parser.framed);
    EXPECT_EQ(parser.receive(hexBytes("7E")), std::vector<Reply> { ok });
    EXPECT_TRUE(parser.framed);
    EXPECT_EQ(parser.tail, hexBytes("7E017E"));
}

// The line is 300 bytes long, and the parser keeps 256 of them. After the 5 bytes of "SSSK:", 251
// of the 295 x's remain in the value. The line feed then moves the line into status and empties
// the buffer.
TEST(PhomemoRepliesTest, LongLinesKeepTheirFirst256Bytes)
{
    PhomemoReplies parser;
    const std::string line = "SSSK:" + std::string(295, 'x');
    parser.receive(textBytes(line));
    EXPECT_EQ(parser.line.size(), 256u);
    parser.receive(textBytes("\n"));
    EXPECT_EQ(parser.status.at("K"), std::string(251, 'x'));
    EXPECT_TRUE(parser.line.empty());
}

// The cover counts as open only for the exact key GETCAP with the value OPEN after trimming. The
// match is case-sensitive, and empty input counts as closed.
TEST(PhomemoRepliesTest, CoverState)
{
    const std::pair<const char*, bool> rows[] = {
        { "SSSGETCAP:OPEN\n", true },
        { "SSSGETCAP: OPEN \n", true },
        { "SSSGETCAP:CLOSE\n", false },
        { "SSSGETCAP:open\n", false },
        { "SSSGETCAPX:OPEN\n", false },
        { "", false },
    };
    for (const auto& [text, open] : rows) {
        PhomemoReplies parser;
        parser.receive(textBytes(text));
        EXPECT_EQ(parser.coverOpen(), open) << text;
    }
}

// For phomemo241 a stream counts as segmented when the GETSN value starts with a listed serial
// (case-sensitive, at the start of the value) or when GETBMAPMODE is 4 after trimming. Either one
// is enough, as the last row shows with mode 3. phomemo520 is segmented in every row, even with no
// status at all.
TEST(PhomemoRepliesTest, SegmentedRule)
{
    struct Row {
        const char* replies;
        bool pm241;
    };
    const Row rows[] = {
        { "", false },
        { "SSSGETSN:Q241X0001\n", true },
        { "SSSGETSN:Q185\n", true },
        { "SSSGETSN:Q243X0001\n", false },
        { "SSSGETSN:q241X0001\n", false },
        { "SSSGETSN:XQ241\n", false },
        { "SSSGETBMAPMODE:4\n", true },
        { "SSSGETBMAPMODE: 4\n", true },
        { "SSSGETBMAPMODE:3\n", false },
        { "SSSGETBMAPMODE:3\nSSSGETSN:Q332A\n", true },
    };
    for (const Row& row : rows) {
        PhomemoReplies parser;
        parser.receive(textBytes(row.replies));
        EXPECT_EQ(parser.segmented(PrinterProfile::phomemo241), row.pm241) << row.replies;
        EXPECT_TRUE(parser.segmented(PrinterProfile::phomemo520)) << row.replies;
    }
    // Pins both ends of the serial list so that a change to its order or contents shows up here.
    EXPECT_EQ(PhomemoReplies::segmentedSerials.front(), "Q232");
    EXPECT_EQ(PhomemoReplies::segmentedSerials.back(), "Q185");
}

// Random streams rich in the bytes the parser cares about, fed in random pieces, must give the same
// result as when fed whole, and never break the parser's bounds. Runs under the sanitizers.
TEST(PhomemoRepliesTest, RandomStreamsInRandomPieces)
{
    // A fixed seed gives every run the same 400 streams, so the round number printed with a
    // failure can be replayed.
    std::mt19937 random(7351);
    // 0x7E and 'S' appear more than once to raise the odds of frames and SSS prefixes; one byte in
    // three is drawn from all 256 values instead.
    const std::uint8_t interesting[] = { 0x7E, 0x7E, 0x01, 0x00, 0x0A, 0x0D, 'S', 'S', 'S', ':', ' ', 'A', 0x7D, 0xFF };
    std::uniform_int_distribution<int> pick(0, std::size(interesting) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> size(0, 2000);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> stream(size(random));
        for (auto& byte : stream)
            byte = random() % 3 == 0 ? static_cast<std::uint8_t>(any(random)) : interesting[pick(random)];
        std::vector<std::size_t> cuts;
        // Chunks are 1 to 40 bytes long; the first cut is 0, so the first call gets an empty span.
        for (std::size_t at = 0; at < stream.size(); at += 1 + random() % 40)
            cuts.push_back(at);
        const Outcome whole = fed(stream, {});
        const Outcome pieces = fed(stream, cuts);
        ASSERT_EQ(pieces.replies, whole.replies) << round;
        ASSERT_EQ(pieces.parser.status, whole.parser.status) << round;
        EXPECT_EQ(pieces.parser.framed, whole.parser.framed) << round;
        // These bound the state the parser carries between calls: at most 3 bytes of tail and 256
        // of line, whatever the input.
        EXPECT_LE(pieces.parser.tail.size(), 3u);
        EXPECT_LE(pieces.parser.line.size(), 256u);
        // An empty stream still transcribes as "nothing". A complete 7E 01 7E frame is never left
        // as raw bytes, and three ok replies in a row are always folded into a count.
        const std::string transcript = phomemoTranscript(stream);
        EXPECT_FALSE(transcript.empty());
        EXPECT_EQ(transcript.find("<7e><01><7e>"), std::string::npos) << round;
        EXPECT_EQ(transcript.find("[ok][ok][ok]"), std::string::npos) << round;
    }
}

} // namespace
} // namespace dotwren
