/*
 * Pins the text phomemoTranscript makes from raw printer bytes. Acknowledgement frames show as
 * [ok] or [again], runs of three or more [ok] fold into "[ok] ×n", and line ends become " / ".
 * Other bytes outside printable text appear as lower-case hex in angle brackets.
 */
#include "core/phomemo/PhomemoTranscript.h"

#include "tests/support/ByteText.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using test::hexBytes;
using test::hexPairs;
using test::joined;
using test::textBytes;

TEST(PhomemoTranscriptTest, Texts)
{
    // A lone carriage return reads as nothing, and a 7E that closes no frame prints as <7e>. In
    // 7E017E017E the shared 7E is used up by the first frame, so only one [ok] appears. Literal
    // "[ok]" text folds just as frames do.
    const std::pair<std::vector<std::uint8_t>, const char*> rows[] = {
        { {}, "nothing" },
        { hexBytes("0D"), "nothing" },
        { hexBytes("7E007E"), "[again]" },
        { textBytes("OK\r\n"), "OK / " },
        { hexBytes("7E017E 7E017E"), "[ok][ok]" },
        { hexBytes("7E017E 7E017E 7E017E"), "[ok] \u00D73" },
        { hexBytes("7E017E 7E017E 7E017E 7E017E 7E017E"), "[ok] \u00D75" },
        { hexBytes("7E017E017E"), "[ok]<01><7e>" },
        { hexBytes("7E 80 1F 7D 20"), "<7e><80><1f>} " },
        { joined(
              { hexBytes("7E017E7E017E7E017E7E017E"), textBytes("SSSGETSN:Q1\r\n"), hexBytes("7E017E7E017E7E017E") }),
            "[ok] \u00D74SSSGETSN:Q1 / [ok] \u00D73" },
        { joined({ hexBytes("7E017E7E017E7E017E"), hexBytes("7E007E"), hexBytes("7E017E7E017E") }),
            "[ok] \u00D73[again][ok][ok]" },
        { textBytes("[ok][ok][ok]"), "[ok] \u00D73" },
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(phomemoTranscript(bytes), text) << hexPairs(bytes);
}

} // namespace
} // namespace dotwren
