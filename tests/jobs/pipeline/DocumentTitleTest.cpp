/*
 * Checks documentTitle on generated PDFs. The title is cut to its first forty user-perceived
 * characters, with blanks kept. A blank, empty or missing title, or input that is not a whole PDF,
 * gives the fallback instead: label by default, or the second argument when one is given.
 */
#include "jobs/pipeline/DocumentTitle.h"

#include "tests/support/LabelPdf.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using test::labelPdf;

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int n = 0; n < times; ++n)
        text += piece;
    return text;
}

TEST(DocumentTitleTest, TheFirstFortyCharactersOfThePdfTitleAsWritten)
{
    struct Row {
        const char* what;
        std::optional<std::string> title;
        std::string expected;
    };
    const std::string sixty = repeated("0123456789", 6);
    // "e" and a combining acute accent: one character in two code points.
    const std::string accented = repeated("e\xCC\x81", 45);
    // A family emoji: one character of five code points joined by zero-width joiners.
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA6";
    // The cut counts characters, not code points or bytes: 45 accented pairs keep 40 whole pairs,
    // and 39 emoji sequences plus xyz, 42 characters, keep the 39 sequences and the x.
    const Row rows[] = {
        { "a plain title", "Shipping label", "Shipping label" },
        { "sixty characters", sixty, sixty.substr(0, 40) },
        { "exactly forty", sixty.substr(0, 40), sixty.substr(0, 40) },
        { "leading and trailing blanks are kept", "  Order 17\t ", "  Order 17\t " },
        { "accented letters count once", accented, repeated("e\xCC\x81", 40) },
        { "an emoji sequence counts once", repeated(family, 39) + "xyz", repeated(family, 39) + "x" },
        { "non-Latin text", "Étiquette Größe 日本語", "Étiquette Größe 日本語" },
        { "only spaces", "     ", "label" },
        { "spaces and tabs", " \t \t", "label" },
        { "empty", "", "label" },
        { "no title", std::nullopt, "label" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(documentTitle(labelPdf(1, row.title)), row.expected);
    }
}

TEST(DocumentTitleTest, AnythingButAPdfGivesTheFallback)
{
    const std::string text = "%!PS-Adobe-3.0\n/Title (Not a PDF)\n";
    const std::vector<std::uint8_t> notPdf(text.begin(), text.end());
    // Cut to its first 40 bytes, the PDF starts like a PDF but cannot be read, so the fallback
    // must come back.
    std::vector<std::uint8_t> truncated = labelPdf(1, "Cut short");
    truncated.resize(40);
    EXPECT_EQ(documentTitle(notPdf), "label");
    EXPECT_EQ(documentTitle({}, "job"), "job");
    EXPECT_EQ(documentTitle(truncated, "job"), "job");
    // A valid PDF with no title gives the caller's fallback, not label.
    EXPECT_EQ(documentTitle(labelPdf(1), "job"), "job");
}

} // namespace
} // namespace dotwren
