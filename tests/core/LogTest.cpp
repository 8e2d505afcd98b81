/*
 * Checks the logging helpers: num's text for numbers and its independence from the C locale,
 * logFormatter's local-time stamp, say's single stamped line on stderr, lines from eight threads
 * staying whole, and fail logging an error before exiting with status 1.
 */
#include "Log.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>
#include <regex>
#include <thread>

namespace dotwren {
namespace {

TEST(LogTest, NumWritesWholeValuesWithoutDecimals)
{
    // Whole values, including -0.0, lose their decimals and every other value gets exactly two. So
    // 0.004 still reads 0.00, and 283.4645669 becomes 283.46.
    const std::pair<double, const char*> rows[] = {
        { 2.0, "2" },
        { 100, "100" },
        { 101.6, "101.60" },
        { 0.9, "0.90" },
        { -8, "-8" },
        { 4.0, "4" },
        { 152.4, "152.40" },
        { -0.0, "0" },
        { 0.004, "0.00" },
        { 2.5, "2.50" },
        { -2.25, "-2.25" },
        { 283.4645669, "283.46" },
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(num(value), text) << value;
    EXPECT_EQ(num(std::nan("")), "nan");
}

TEST(LogTest, NumIgnoresTheProcessLocale)
{
    // Qt applications adopt the user's locale; a German one must not turn 101.60 into 101,60.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale on this machine";
    EXPECT_EQ(num(101.6), "101.60");
    // Restores the C locale so that later tests run as if this one had not changed it.
    std::setlocale(LC_ALL, "C");
}

TEST(LogTest, LogFormatterWritesLocalTime)
{
    // With TZ set to UTC and tzset applied, local time equals UTC, so the stamp must match the UTC
    // reading of the epoch value.
    setenv("TZ", "UTC", 1);
    tzset();
    const auto when = std::chrono::system_clock::from_time_t(1772373909); // 2026-03-01 14:05:09 UTC
    EXPECT_EQ(logFormatter().string(when), "2026-03-01 14:05:09");
}

TEST(LogTest, SayWritesOneStampedLine)
{
    test::StderrCapture capture;
    say("Printing cancelled");
    const std::string text = capture.finish();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Printing cancelled\n)")))
        << text;
}

TEST(LogTest, LinesFromManyThreadsStayWhole)
{
    test::StderrCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // The 100 trailing x characters make each write long, so any interleaving between
            // threads would show up as a broken line.
            for (int i = 0; i < 200; ++i)
                say("thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(100, 'x'));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = capture.finish();
    const std::regex line(R"(\[[\d :-]{19}\] thread \d line \d+x{100})");
    size_t count = 0;
    size_t start = 0;
    // Splits the text on newlines and matches and counts each complete line; 8 threads times 200
    // lines must give 1600.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++count)
        ASSERT_TRUE(std::regex_match(text.substr(start, end - start), line)) << text.substr(start, end - start);
    EXPECT_EQ(count, 1600u);
}

TEST(LogDeathTest, FailLogsAndExitsWithStatusOne)
{
    EXPECT_EXIT(fail("no port"), testing::ExitedWithCode(1), R"(\] Error: no port)");
}

} // namespace
} // namespace dotwren
