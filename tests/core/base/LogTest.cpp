/*
 * Covers the logging helpers: how num and twoDecimals write numbers, logFormatter's timestamps,
 * say's single stamped line on stderr with control characters escaped, whole lines under
 * concurrent writers and after a signal interrupts a write, and fail's exit. test::StderrCapture
 * collects what say writes. isStampedLine checks the "[date time] " prefix by its shape, so no
 * test depends on the clock. Some tests change process-wide state: the locale, LOCPATH, TZ, a
 * signal handler and the stderr descriptor. The signal test puts its handler and stderr back.
 */
#include "core/base/Log.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace dotwren {
namespace {

TEST(LogTest, NumWritesWholeValuesWithoutDecimals)
{
    // Whole values print without decimals and others with two. 101.6 gives "101.60", 0.004 rounds
    // to "0.00" rather than "0", and -0.0 gives "0" with no sign. The last row, the first whole
    // value past the signed 64-bit range, gets two decimals.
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
        // Whole values up to the 64-bit limit keep their digits.
        { 9.2e18, "9200000000000000000" },
        { 9223372036854774784.0, "9223372036854774784" },
        { -9223372036854775808.0, "-9223372036854775808" },
        { 9223372036854775808.0, "9223372036854775808.00" },
    };
    // std::fixed prints the input in full when a row fails.
    for (const auto& [value, text] : rows)
        EXPECT_EQ(num(value), text) << std::fixed << value;
    EXPECT_EQ(num(std::nan("")), "nan");
}

TEST(LogTest, TwoDecimalsKeepsDecimalsOnWholeValues)
{
    // Unlike num, two decimals are always kept: 612 gives "612.00", and 425.1968504 rounds to
    // "425.20".
    const std::pair<double, const char*> rows[] = {
        { 612, "612.00" },
        { 283.4645669, "283.46" },
        { 425.1968504, "425.20" },
        { 175.748, "175.75" },
        { 0, "0.00" },
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(twoDecimals(value), text) << value;
}

TEST(LogTest, NumIgnoresTheProcessLocale)
{
    // Qt applications adopt the user's locale; a German one must not turn 101.60 into 101,60.
    const std::string folder = std::string(std::getenv("HOME")) + "/locales";
    // Builds a German locale under HOME with localedef, so the test does not depend on locales
    // installed on the machine.
    const std::string build = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && " + build).c_str()), 0) << "localedef failed";
    // LOCPATH makes setlocale look for the locale in that folder.
    setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char decimal[16];
    // Proves the locale is in effect, because printf now writes a comma. Without this check, num
    // passing would prove nothing.
    std::snprintf(decimal, sizeof decimal, "%.1f", 1.5);
    ASSERT_STREQ(decimal, "1,5") << "the German locale is not in effect";
    EXPECT_EQ(num(101.6), "101.60");
    // Restores the C locale so later tests in the process format with a point.
    std::setlocale(LC_ALL, "C");
}

TEST(LogTest, LogFormatterWritesLocalTime)
{
    // With TZ set to UTC and tzset applied, local time equals UTC, so the expected string holds on
    // any machine. TZ stays set afterwards.
    setenv("TZ", "UTC", 1);
    tzset();
    const auto when = std::chrono::system_clock::from_time_t(1772373909); // 2026-03-01 14:05:09 UTC
    EXPECT_EQ(logFormatter().string(when), "2026-03-01 14:05:09");
}

// Whether the line is "[yyyy-MM-dd HH:mm:ss] " + text.
bool isStampedLine(const std::string& line, const std::string& text)
{
    // Each '0' in the shape must be a digit and every other character must match exactly. The line
    // must be the 22-byte stamp followed by exactly text.
    const std::string shape = "[0000-00-00 00:00:00] ";
    if (line.size() != shape.size() + text.size() || line.compare(shape.size(), text.size(), text) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return false;
    return true;
}

TEST(LogTest, SayWritesOneStampedLine)
{
    test::StderrCapture capture;
    say("Printing cancelled");
    const std::string text = capture.finish();
    EXPECT_TRUE(isStampedLine(text, "Printing cancelled\n")) << text;
}

TEST(LogTest, SayWritesControlCharactersEscapedSoNoTextForgesALine)
{
    // Each input is paired with the exact text written. A newline becomes the two characters \n,
    // so a message cannot begin a line that looks like another entry. The explicit length 18 keeps
    // the embedded NUL and all that follows it.
    const std::pair<std::string, std::string> rows[] = {
        { "Job 1: received 9 bytes\n[2026-03-01 14:05:09] Job 99: Done: 1 page(s)",
            "Job 1: received 9 bytes\\n[2026-03-01 14:05:09] Job 99: Done: 1 page(s)" },
        { "title\r\nJob 99", "title\\r\\nJob 99" },
        { "a\tb", "a\\tb" },
        { std::string("nul\0bell\a\x1b[31mred\x7f", 18), "nul\\x00bell\\x07\\x1b[31mred\\x7f" },
        // The C1 controls, such as the next-line character U+0085, are control characters as well.
        { "next\u0085line\u009b", "next\\u0085line\\u009b" },
        // So are the marks that turn text around or separate lines, which could disguise a name.
        { "name\u202Efdp.exe\u2028Job 99", "name\\u202efdp.exe\\u2028Job 99" },
        { "\u200E\u200F\u2029\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
            "\\u200e\\u200f\\u2029\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069" },
        // Their neighbours are ordinary punctuation and spaces, as are cut-off sequences.
        { "\u200D\u2010\u2027\u202F\u2065\u206A", "\u200D\u2010\u2027\u202F\u2065\u206A" },
        { "cut \xE2\x80", "cut \xE2\x80" },
        // Letters and signs beyond ASCII, and backslashes already in the text, stay as they are.
        { "Café “Etikett” ×2 ¡ ÿ €", "Café “Etikett” ×2 ¡ ÿ €" },
        { "C:\\labels\\n.pdf", "C:\\labels\\n.pdf" },
    };
    // Each row gets its own capture, so one row's output cannot spill into the next check.
    for (const auto& [text, written] : rows) {
        test::StderrCapture capture;
        say(text);
        const std::string line = capture.finish();
        EXPECT_TRUE(isStampedLine(line, written + "\n")) << line;
    }
}

TEST(LogTest, LinesFromManyThreadsStayWhole)
{
    test::StderrCapture capture;
    std::vector<std::thread> threads;
    // Eight threads write 200 lines each. The 100-character padding makes each write longer, so
    // interleaved writes are more likely to show.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                say("thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(100, 'x'));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = capture.finish();
    std::multiset<std::string> expected;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 200; ++i)
            expected.insert("thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(100, 'x'));
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        // The 22-byte stamp is cut off before the lookup. A line too short to carry one is looked
        // up whole and fails.
        const auto found = expected.find(line.size() > 22 ? line.substr(22) : line);
        // Each written line must match one expected line and is then removed. A duplicate, split
        // or merged line fails here, and a lost one stays behind in expected.
        ASSERT_TRUE(found != expected.end() && isStampedLine(line, *found)) << line;
        expected.erase(found);
    }
    EXPECT_TRUE(expected.empty());
}

// Set by the SIGUSR1 handler; atomic so the main thread's wait loop sees the change.
std::atomic<bool> signalHandled { false };

// Whether the thread is blocked in a write system call.
bool isWriting(pid_t thread)
{
    // The file's first field is the number of the system call the thread is blocked in. For a
    // running thread it holds text, so the read fails and the function returns false.
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return file >> number && number == SYS_write;
}

TEST(LogTest, SayFinishesALineWhoseWriteASignalInterrupts)
{
    // A handler without SA_RESTART: a write blocked on a full pipe returns EINTR when the signal comes.
    struct sigaction action { };
    // sa_flags stays zero, so without SA_RESTART the blocked write fails with EINTR, and say
    // itself has to finish the line.
    action.sa_handler = [](int) { signalHandled = true; };
    sigemptyset(&action.sa_mask);
    struct sigaction previous { };
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    // The pipe is filled through a non-blocking write end until a write fails. Once blocking is
    // turned back on, the next write blocks.
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const char filler = 'f';
    while (write(ends[1], &filler, 1) == 1)
        ;
    fcntl(ends[1], F_SETFL, 0);
    // stderr is saved, then pointed at the full pipe, so say's write blocks there.
    const int savedStderr = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);

    std::atomic<pid_t> writerId { 0 };
    std::atomic<bool> done { false };
    std::thread writer([&] {
        sigset_t signal;
        sigemptyset(&signal);
        sigaddset(&signal, SIGUSR1);
        // The writer may inherit a mask that blocks SIGUSR1; unblocking it lets the signal reach
        // this thread's write.
        pthread_sigmask(SIG_UNBLOCK, &signal, nullptr);
        // gettid gives the kernel thread id that the /proc path needs.
        writerId = gettid();
        say("after the signal");
        done = true;
    });
    // Waits until the writer is blocked inside write, so the signal interrupts the write rather
    // than arriving before it.
    while (writerId == 0 || !isWriting(writerId))
        std::this_thread::yield();
    pthread_kill(writer.native_handle(), SIGUSR1);
    // Room in the pipe before the handler ran would let the write go on instead of failing.
    while (!signalHandled)
        std::this_thread::yield();

    // A non-blocking read end lets the drain loop poll without hanging.
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string drained;
    char buffer[65536];
    // last is read before each pass, so the pass that follows seeing done still reads everything
    // written before done was set.
    for (bool last = false; !last;) {
        last = done;
        for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
            drained.append(buffer, size_t(count));
        std::this_thread::yield();
    }
    writer.join();
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    close(ends[0]);
    close(ends[1]);
    sigaction(SIGUSR1, &previous, nullptr);
    // The closing bracket of a stamp followed by the text and a newline shows the line was
    // finished after the interrupted write, behind the filler bytes.
    EXPECT_NE(drained.find("] after the signal\n"), std::string::npos);
}

TEST(LogDeathTest, FailLogsAndExitsWithStatusOne)
{
    // EXPECT_EXIT runs fail in a child process and checks for exit status 1 and stderr matching "]
    // Error: no port", that is, the message after a stamp.
    EXPECT_EXIT(fail("no port"), testing::ExitedWithCode(1), R"(\] Error: no port)");
}

} // namespace
} // namespace dotwren
