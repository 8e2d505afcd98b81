#include "jobs/server/JobServer.h"

#include "core/encode/TsplEncoder.h"
#include "core/render/RenderChild.h"
#include "core/render/Renderer.h"
#include "core/settings/Settings.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "tests/support/HostileDocuments.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PortHolder.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of live heap bytes; freed memory waiting in its quarantine is not counted.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace dotwren {
namespace {

using test::labelPdf;
using test::occurrences;
using test::PortHolder;
using test::StderrCapture;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

std::string received(int job, std::size_t size)
{
    return "] Job " + std::to_string(job) + ": received " + std::to_string(size) + " bytes\n";
}

std::string saved(int job, int pages, const std::string& folder)
{
    return "] Job " + std::to_string(job) + ": " + std::to_string(pages) + " page(s) saved in " + folder + "\n";
}

// What the dry-run folder should hold as job-n.tspl for the document under these options.
Bytes expectedTspl(const Bytes& document, const Options& opts)
{
    Bytes tspl;
    for (const Bytes& job : tsplJobs(renderDocument(document, opts), opts))
        tspl.insert(tspl.end(), job.begin(), job.end());
    return tspl;
}

// What the log says about a document that cannot be rendered.
std::string renderError(const Bytes& document)
{
    try {
        renderDocument(document, Options());
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(renders)";
}

std::size_t liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Starts a server on a port the system chooses, so no other test can take it first, and gives the
// port its log line names; 0 when it never listened.
std::uint16_t startOnSomePort(const StderrCapture& log, const Options& base)
{
    const std::size_t before = test::listenedPorts(log.text()).size();
    JobServer(0, base).start();
    if (!log.waitFor("] " + test::listeningLead, int(before) + 1))
        return 0;
    return test::listenedPorts(log.text()).at(before);
}

// A server with a dry-run folder, its log watched.
class JobServerTest : public testing::Test {
protected:
    void startServer(const Options& base)
    {
        port = startOnSomePort(log, base);
        ASSERT_NE(port, 0) << log.text();
    }

    Options dryRunOptions() const
    {
        Options base;
        base.headless = true;
        base.dryRunDir = folder;
        return base;
    }

    std::string file(int job, const std::string& extension) const
    {
        return folder + "/job-" + std::to_string(job) + extension;
    }

    // Sends a job that renders and waits until its files are written.
    void sendAndWait(const Bytes& document, int job, int pages = 1)
    {
        test::sendJob(port, document);
        ASSERT_TRUE(log.waitFor(saved(job, pages, folder))) << log.text();
    }

    StderrCapture log;
    std::string folder = test::makeTempDir("dry-run");
    std::uint16_t port = 0;
};

TEST_F(JobServerTest, EveryConnectionLeavesItsJobFilesInTheDryRunFolder)
{
    Settings::setProfile(PrinterProfile::phomemo241);
    Options base = dryRunOptions();
    base.profile = PrinterProfile::munbyn;
    startServer(base);
    const Bytes documents[] = { labelPdf(1, "first"), labelPdf(2), labelPdf(1, "third") };
    const int pages[] = { 1, 2, 1 };
    for (int job = 1; job <= 3; ++job)
        sendAndWait(documents[job - 1], job, pages[job - 1]);

    // The profile of a dry run is the one the process started with, not the persisted one.
    Options opts = Options::fromSettings();
    opts.profile = PrinterProfile::munbyn;
    for (int job = 1; job <= 3; ++job) {
        EXPECT_EQ(readFile(file(job, ".bin")), documents[job - 1]) << job;
        EXPECT_EQ(readFile(file(job, ".tspl")), expectedTspl(documents[job - 1], opts)) << job;
        EXPECT_THAT(log.text(), testing::HasSubstr(received(job, documents[job - 1].size())));
    }
    EXPECT_TRUE(fs::exists(file(1, ".png")));
    EXPECT_TRUE(fs::exists(file(2, "-1.png")));
    EXPECT_TRUE(fs::exists(file(2, "-2.png")));
    EXPECT_FALSE(fs::exists(file(2, ".png")));
    EXPECT_TRUE(fs::exists(file(3, ".png")));
}

TEST_F(JobServerTest, EachJobReadsThePersistedSettingsWhenItArrives)
{
    startServer(dryRunOptions());
    const Bytes document = labelPdf(1);
    Settings::setLabel({ 50, 30 });
    sendAndWait(document, 1);
    Settings::setLabel({ 100, 150 });
    Settings::setDensity(12);
    sendAndWait(document, 2);

    Options small = Options::fromSettings();
    small.fallbackLabel = { 50, 30 };
    small.density = 8;
    EXPECT_EQ(readFile(file(1, ".tspl")), expectedTspl(document, small));
    EXPECT_EQ(readFile(file(2, ".tspl")), expectedTspl(document, Options::fromSettings()));
    EXPECT_NE(readFile(file(1, ".tspl")), readFile(file(2, ".tspl")));
}

// Whether a connection to that address at the port is refused.
bool refused(int family, const char* host, std::uint16_t port)
{
    sockaddr_storage address {};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        inet_pton(AF_INET, host, &v4->sin_addr);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        inet_pton(AF_INET6, host, &v6->sin6_addr);
        length = sizeof *v6;
    }
    const int connection = socket(family, SOCK_STREAM, 0);
    const bool accepted = connection >= 0 && connect(connection, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(connection);
    return !accepted;
}

TEST_F(JobServerTest, ListensOnlyOnTheIPv4LoopbackAddress)
{
    startServer(dryRunOptions());
    EXPECT_FALSE(refused(AF_INET, "127.0.0.1", port));
    EXPECT_TRUE(refused(AF_INET, "127.0.0.2", port));
    EXPECT_TRUE(refused(AF_INET6, "::1", port));
}

TEST_F(JobServerTest, AnEmptyConnectionTakesANumberAndNothingElse)
{
    startServer(dryRunOptions());
    close(test::connectLoopback(port));
    const Bytes document = labelPdf(1);
    sendAndWait(document, 2);

    const std::string text = log.text();
    EXPECT_THAT(text, testing::HasSubstr(received(1, 0)));
    EXPECT_EQ(occurrences(text, "] Job 1: "), 1) << text;
    EXPECT_FALSE(fs::exists(file(1, ".bin")));
    EXPECT_EQ(readFile(file(2, ".bin")), document);
}

TEST_F(JobServerTest, TenMegabytesInSmallPiecesArriveWhole)
{
    startServer(dryRunOptions());
    const Bytes large = randomBytes(10 * 1024 * 1024, 7);
    test::sendJob(port, large, 1000);
    ASSERT_TRUE(log.waitFor("] Job 1: " + renderError(large) + "\n")) << log.text();
    EXPECT_THAT(log.text(), testing::HasSubstr(received(1, large.size())));
    EXPECT_EQ(readFile(file(1, ".bin")), large);
    sendAndWait(labelPdf(1), 2);
}

TEST_F(JobServerTest, DocumentsThatCannotBeRenderedEndOnlyTheirOwnJob)
{
    startServer(dryRunOptions());
    const Bytes pdf = labelPdf(1, "whole");
    const Bytes broken[] = {
        randomBytes(5000, 1),
        Bytes(pdf.begin(), pdf.begin() + static_cast<long>(pdf.size() / 2)),
        Bytes { '%', 'P', 'D', 'F', '-', '1', '.', '4', '\n' },
    };
    int job = 0;
    for (const Bytes& document : broken) {
        ++job;
        test::sendJob(port, document);
        ASSERT_TRUE(log.waitFor("] Job " + std::to_string(job) + ": " + renderError(document) + "\n")) << log.text();
        EXPECT_EQ(readFile(file(job, ".bin")), document) << job;
        EXPECT_FALSE(fs::exists(file(job, ".png"))) << job;
        EXPECT_FALSE(fs::exists(file(job, ".tspl"))) << job;
    }
    sendAndWait(pdf, job + 1);
    EXPECT_EQ(readFile(file(job + 1, ".bin")), pdf);
}

TEST_F(JobServerTest, AJobWhosePreviewCannotBeWrittenLeavesNoPartialJobFile)
{
    startServer(dryRunOptions());
    fs::create_directory(file(1, ".png"));
    const Bytes document = labelPdf(1);
    test::sendJob(port, document);
    ASSERT_TRUE(log.waitFor("] Job 1: Cannot create " + file(1, ".png") + "\n")) << log.text();
    EXPECT_EQ(readFile(file(1, ".bin")), document);
    EXPECT_FALSE(fs::exists(file(1, ".tspl")));
    sendAndWait(document, 2);
}

TEST_F(JobServerTest, AClientThatStallsHasItsJobTakenAsReceived)
{
    JobServer::ReceiveLimits limits;
    limits.silence = std::chrono::milliseconds(300);
    JobServer::setReceiveLimits(limits);
    startServer(dryRunOptions());
    const Bytes document = labelPdf(1);
    const int stalled = test::connectLoopback(port);
    ASSERT_EQ(send(stalled, document.data(), document.size(), MSG_NOSIGNAL), static_cast<ssize_t>(document.size()));
    // The client never closes: the time-out ends the job, and the connection is closed after it.
    ASSERT_TRUE(log.waitFor(saved(1, 1, folder))) << log.text();
    EXPECT_EQ(readFile(file(1, ".bin")), document);
    char byte;
    EXPECT_EQ(recv(stalled, &byte, 1, 0), 0);
    close(stalled);
    sendAndWait(document, 2);
}

// A client that keeps sending pieces with a pause between them and never closes its side, until the
// server closes the connection (or a minute passes).
class EndlessSender {
public:
    EndlessSender(std::uint16_t port, std::size_t piece, std::chrono::milliseconds pause)
        : m_connection(test::connectLoopback(port))
        , m_thread([this, piece, pause] { m_cutOff = sendUntilClosed(piece, pause); })
    {
    }
    ~EndlessSender()
    {
        if (m_thread.joinable())
            m_thread.join();
        close(m_connection);
    }

    // Waits for the sender to stop; whether the server closed the connection on it.
    bool cutOff()
    {
        m_thread.join();
        return m_cutOff;
    }

private:
    bool sendUntilClosed(std::size_t piece, std::chrono::milliseconds pause)
    {
        const timeval blocked { 60, 0 };
        setsockopt(m_connection, SOL_SOCKET, SO_SNDTIMEO, &blocked, sizeof blocked);
        const Bytes bytes(piece, 'x');
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < giveUp) {
            const ssize_t sent = send(m_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN)
                return true;
            std::this_thread::sleep_for(pause);
        }
        return false;
    }

    int m_connection;
    bool m_cutOff = false;
    std::thread m_thread;
};

TEST_F(JobServerTest, AClientThatNeverFinishesIsCutOffAndTheJobsBehindItArePrinted)
{
    struct Row {
        const char* what;
        JobServer::ReceiveLimits limits;
        std::size_t piece;
        std::chrono::milliseconds pause;
        std::string line;
    };
    // One byte just often enough to never be silent, a steady stream below the size bound, and an
    // endless stream past it.
    const Row rows[] = {
        { "dripping", { std::chrono::seconds(120), std::chrono::milliseconds(1500), 1u << 30 }, 1,
            std::chrono::milliseconds(50), "] Job 1: Not printed: still sending after 1.50 seconds\n" },
        { "streaming", { std::chrono::seconds(120), std::chrono::milliseconds(1500), 1u << 30 }, 16,
            std::chrono::milliseconds(0), "] Job 1: Not printed: still sending after 1.50 seconds\n" },
        // Past the size bound the rest is read and thrown away, but only until the time bound.
        { "flooding", { std::chrono::seconds(120), std::chrono::milliseconds(1500), 1u << 20 }, 65536,
            std::chrono::milliseconds(0), "] Job 1: Not printed: larger than 1048576 bytes\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const StderrCapture rowLog;
        JobServer::setReceiveLimits(row.limits);
        folder = test::makeTempDir(std::string("dry-run-") + row.what);
        port = startOnSomePort(rowLog, dryRunOptions());
        ASSERT_NE(port, 0) << rowLog.text();
        EndlessSender endless(port, row.piece, row.pause);
        // The next client waits in the backlog behind the endless one, as CUPS would.
        const Bytes document = labelPdf(1);
        test::sendJob(port, document);

        ASSERT_TRUE(rowLog.waitFor(row.line)) << rowLog.text();
        EXPECT_TRUE(endless.cutOff());
        ASSERT_TRUE(rowLog.waitFor(saved(2, 1, folder))) << rowLog.text();
        EXPECT_FALSE(fs::exists(file(1, ".bin")));
        EXPECT_EQ(readFile(file(2, ".bin")), document);
    }
}

TEST_F(JobServerTest, AJobOfExactlyTheSizeBoundIsTakenWhole)
{
    JobServer::ReceiveLimits limits;
    limits.bytes = 100000;
    JobServer::setReceiveLimits(limits);
    startServer(dryRunOptions());
    const Bytes document = randomBytes(limits.bytes, 3);
    test::sendJob(port, document);
    ASSERT_TRUE(log.waitFor("] Job 1: " + renderError(document) + "\n")) << log.text();
    EXPECT_THAT(log.text(), testing::HasSubstr(received(1, document.size())));
    EXPECT_EQ(readFile(file(1, ".bin")), document);
    EXPECT_EQ(occurrences(log.text(), "Not printed"), 0) << log.text();
}

// A connection closed with unread data is reset, and CUPS's socket backend holds a job whose write
// failed and sends it again: a job past the size bound is read to its end and closed normally.
TEST_F(JobServerTest, AJobPastTheSizeBoundIsReadToItsEndAndClosedWithoutAReset)
{
    JobServer::ReceiveLimits limits;
    limits.bytes = 1 << 20;
    JobServer::setReceiveLimits(limits);
    startServer(dryRunOptions());
    const Bytes oversized = randomBytes(8 * limits.bytes, 5);
    const int connection = test::connectLoopback(port);
    std::size_t sent = 0;
    while (sent < oversized.size()) {
        const ssize_t count = send(connection, oversized.data() + sent, oversized.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += std::size_t(count);
    }
    shutdown(connection, SHUT_WR);
    char byte;
    const ssize_t end = recv(connection, &byte, 1, 0);
    const int error = errno;
    close(connection);

    EXPECT_EQ(sent, oversized.size());
    EXPECT_EQ(end, 0) << std::strerror(error);
    ASSERT_TRUE(log.waitFor("] Job 1: Not printed: larger than 1048576 bytes\n")) << log.text();
    EXPECT_THAT(log.text(), testing::HasSubstr(received(1, oversized.size())));
    EXPECT_FALSE(fs::exists(file(1, ".bin")));
    sendAndWait(labelPdf(1), 2);
}

// CUPS takes a job dropped at a limit as sent: the desktop application tells its user why, with no
// button, as nothing in Dotwren mends it.
TEST_F(JobServerTest, TheDesktopApplicationTellsOfAJobDroppedAtALimitButNotOfABrokenConnection)
{
    const auto notices = std::make_shared<test::RecordingNotifications>();
    Notifications::install(notices);
    setAppMode(true);
    JobServer::ReceiveLimits limits;
    limits.bytes = 1 << 20;
    limits.total = std::chrono::milliseconds(1500);
    JobServer::setReceiveLimits(limits);
    startServer(dryRunOptions());

    const int broken = test::connectLoopback(port);
    send(broken, "%PDF", 4, MSG_NOSIGNAL);
    const linger reset { 1, 0 };
    setsockopt(broken, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(broken);
    ASSERT_TRUE(log.waitFor("] Job 1: Not printed: connection broken (")) << log.text();

    struct Row {
        const char* what;
        std::function<void()> send;
        std::string title;
        std::string message;
        std::string details;
    };
    const Row rows[] = {
        { "too large", [&] { test::printJob(port, randomBytes(limits.bytes + 1, 9)); },
            "This job is too large to print",
            "Dotwren takes print jobs of up to 1 MiB. Print the document in smaller parts.",
            "larger than 1048576 bytes" },
        { "too slow", [&] { EndlessSender(port, 1, std::chrono::milliseconds(50)).cutOff(); },
            "This job took too long to arrive",
            "Dotwren receives a print job for at most 1.50 seconds. Print the document in smaller parts.",
            "still sending after 1.50 seconds" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t before = notices->notices().size();
        row.send();
        ASSERT_TRUE(test::processUntil([&] { return notices->notices().size() > before; }, std::chrono::seconds(10)));
        const NoticeRequest notice = notices->notices().back();
        EXPECT_EQ(notice.title, row.title);
        EXPECT_EQ(notice.body, row.message);
        EXPECT_FALSE(notice.category);
        EXPECT_FALSE(notice.clickTitle);
        const auto lastError = StatusCenter::shared().snapshot().lastError;
        ASSERT_TRUE(lastError);
        EXPECT_EQ(lastError->error.title, row.title);
        EXPECT_EQ(lastError->error.recovery, Recovery::none);
        EXPECT_EQ(lastError->error.details, row.details);
    }
    EXPECT_EQ(notices->notices().size(), 2u) << "none for the broken connection";
    EXPECT_FALSE(hasFailedJob());
    setAppMode(false);
    Notifications::install(nullptr);
}

TEST_F(JobServerTest, AMissingDryRunFolderLeavesOnlyTheErrorLine)
{
    Options base = dryRunOptions();
    base.dryRunDir = folder + "/missing";
    startServer(base);
    test::sendJob(port, labelPdf(1));
    const std::string failure = "] Job 1: Cannot write " + folder + "/missing/job-1.bin\n";
    ASSERT_TRUE(log.waitFor(failure)) << log.text();
    EXPECT_EQ(occurrences(log.text(), "] Job 1: "), 2) << log.text();
    EXPECT_FALSE(fs::exists(folder + "/missing"));
}

TEST_F(JobServerTest, TwoHundredJobsInARowArriveWholeAndInOrderWithFlatMemory)
{
    startServer(dryRunOptions());
    constexpr int jobs = 200;
    constexpr int settled = 24;
    std::vector<Bytes> documents;
    for (int job = 1; job <= jobs; ++job)
        documents.push_back(labelPdf(1, "job " + std::to_string(job)));
    std::size_t heapAtStart = 0;
    for (int job = 1; job <= jobs; ++job) {
        // Each client goes as soon as it has sent, as CUPS does; the jobs queue in the backlog.
        test::sendJob(port, documents[size_t(job) - 1]);
        if (job % 8 == 0) {
            ASSERT_TRUE(log.waitFor(saved(job, 1, folder))) << log.text();
        }
        if (job == settled)
            heapAtStart = liveHeapBytes();
    }
    const std::size_t heapGrowth = liveHeapBytes() - std::min(liveHeapBytes(), heapAtStart);
    for (int job = 1; job <= jobs; ++job)
        ASSERT_EQ(readFile(file(job, ".bin")), documents[size_t(job) - 1]) << job;
    EXPECT_EQ(occurrences(log.text(), " page(s) saved in "), jobs);
    RecordProperty("heap_growth_bytes", std::to_string(heapGrowth));
    EXPECT_LT(heapGrowth, 2u << 20) << "live heap grew by " << heapGrowth << " bytes over " << jobs - settled
                                    << " jobs";
}

// Whatever a document does to the renderer, only its own job fails, the next is served, and the server's
// memory is what it was: even documents that leave the renderer's caches full take nothing of it.
TEST_F(JobServerTest, HostileDocumentsEndOnlyTheirOwnJobAndLeaveTheServersMemoryAsItWas)
{
    // A short processor budget keeps the slow documents short; memory is at its standard limit.
    RenderLimits limits;
    limits.cpuPerPage = std::chrono::seconds(2);
    RenderChild::setLimits(limits);
    startServer(dryRunOptions());
    const Bytes pdf = labelPdf(1);
    sendAndWait(pdf, 1);
    const std::size_t heapAtStart = liveHeapBytes();
    int job = 1;
    for (const test::HostileDocument& hostile : test::hostileDocuments()) {
        SCOPED_TRACE(hostile.what);
        test::sendJob(port, hostile.bytes);
        ++job;
        const std::string failed = "] Job " + std::to_string(job) + ": " + UserError::unreadable.title + ". ";
        ASSERT_TRUE(log.waitFor(failed, 1, std::chrono::minutes(2))) << log.text();
        EXPECT_FALSE(fs::exists(file(job, ".tspl")));
    }
    EXPECT_EQ(occurrences(log.text(), "too large"), job - 1) << log.text();
    // The documents that must print get the standard budget: a sanitized build on a busy machine draws
    // the image glyphs in about as long as the short one.
    RenderChild::setLimits(RenderLimits());
    for (int n = 0; n < 4; ++n)
        sendAndWait(test::type3ImageGlyphs(), ++job);
    sendAndWait(pdf, ++job);
    const std::size_t heapGrowth = liveHeapBytes() - std::min(liveHeapBytes(), heapAtStart);
    EXPECT_LT(heapGrowth, 2u << 20) << "live heap grew by " << heapGrowth << " bytes";
}

TEST_F(JobServerTest, APeerThatBreaksTheConnectionDoesNotStopTheServer)
{
    startServer(dryRunOptions());
    const Bytes pdf = labelPdf(1);
    const int connection = test::connectLoopback(port);
    send(connection, pdf.data(), pdf.size() / 2, MSG_NOSIGNAL);
    // Closing with unread data and no linger sends a reset instead of an orderly close.
    const linger reset { 1, 0 };
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(connection);
    // Half a document is no job: printed, half a label would come out, or a wrong reason.
    ASSERT_TRUE(log.waitFor("] Job 1: Not printed: connection broken (Connection reset by peer)\n")) << log.text();
    sendAndWait(pdf, 2);
    EXPECT_EQ(occurrences(log.text(), "] Job 1: "), 2) << log.text();
    EXPECT_FALSE(fs::exists(file(1, ".bin")));
    EXPECT_FALSE(fs::exists(file(1, ".tspl")));

    // Nothing in the process dies of a write to a pipe nobody reads any more.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

TEST_F(JobServerTest, AJobPrintedThroughTheCupsQueueArrivesAsOneJob)
{
    test::PrivateCups cups;
    if (!cups.running())
        GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
    // The backend retries only after seconds when nothing listens yet, so the server starts first.
    startServer(dryRunOptions());
    Setup::installPrinter(port);
    const std::string document = folder + "/../shipping-label.pdf";
    const Bytes pdf = labelPdf(2, "Shipping label");
    std::ofstream(document, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), long(pdf.size()));

    const test::CommandResult submitted = test::runCommand("/usr/bin/lp -d MUNBYN_ITPP130B " + document);
    ASSERT_EQ(submitted.status, 0) << submitted.output;
    // CUPS hands over its own PDF of the same pages, not the submitted bytes.
    ASSERT_TRUE(log.waitFor(saved(1, 2, folder))) << log.text();
    const Bytes arrived = readFile(file(1, ".bin"));
    EXPECT_EQ(std::string(arrived.begin(), arrived.begin() + 5), "%PDF-");
    EXPECT_THAT(log.text(), testing::HasSubstr(received(1, arrived.size())));
    EXPECT_TRUE(fs::exists(file(1, "-2.png")));
}

// The printer takes rows of whole bytes: a label comes back padded with white to a multiple of 8 dots.
MonoBitmap cropped(const MonoBitmap& printed, int width)
{
    MonoBitmap label { width, printed.height, {} };
    for (int y = 0; y < printed.height; ++y) {
        const auto row = printed.pixels.begin() + std::ptrdiff_t(y) * printed.width;
        label.pixels.insert(label.pixels.end(), row, row + width);
    }
    return label;
}

// A server without a dry-run folder, printing through the job pipeline to the simulated printers.
class JobServerPrintTest : public test::SimPrintersTest {
protected:
    void startServer(std::uint16_t& at, const Options& base)
    {
        at = startOnSomePort(log, base);
        ASSERT_NE(at, 0) << log.text();
    }

    // The Bluetooth simulation and the status hub deliver on the main thread, so it keeps turning.
    bool waitForLine(const std::string& line)
    {
        return test::processUntil([&] { return occurrences(log.text(), line) > 0; }, std::chrono::seconds(60));
    }

    StderrCapture log;
    std::uint16_t port = 0;
};

TEST_F(JobServerPrintTest, AJobIsPrintedUnderItsDocumentTitleOrLabel)
{
    radio->addDevice(munbyn());
    Options base;
    base.headless = true;
    startServer(port, base);
    const Bytes slip = labelPdf(2, "Packing slip");
    const Bytes untitled = labelPdf(1);
    test::sendJob(port, slip);
    ASSERT_TRUE(waitForLine("] Packing slip: printed 2 page(s)\n")) << log.text();
    test::sendJob(port, untitled);
    ASSERT_TRUE(waitForLine("] label: printed 1 page(s)\n")) << log.text();

    std::vector<MonoBitmap> expected = renderDocument(slip, Options::fromSettings());
    expected.push_back(renderDocument(untitled, Options::fromSettings()).front());
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), expected.size());
    for (std::size_t n = 0; n < labels.size(); ++n)
        EXPECT_TRUE(cropped(labels[n].bitmap, expected[n].width) == expected[n]) << "label " << n + 1;
    EXPECT_THAT(log.text(), testing::HasSubstr(received(2, untitled.size())));
    EXPECT_EQ(occurrences(log.text(), "saved in"), 0);
}

// The printer hears nothing of a document that the renderer could not finish, and prints the next job.
TEST_F(JobServerPrintTest, AHostileDocumentFailsBeforeAnythingIsSentAndTheNextJobPrints)
{
    radio->addDevice(munbyn());
    Options base;
    base.headless = true;
    startServer(port, base);
    test::sendJob(port, test::hostileDocuments().front().bytes);
    ASSERT_TRUE(waitForLine("too large")) << log.text();
    test::sendJob(port, labelPdf(1, "Next label"));
    ASSERT_TRUE(waitForLine("] Next label: printed 1 page(s)\n")) << log.text();
    EXPECT_EQ(printer->labels().size(), 1u);
}

// A document's title and a printer's name come from outside: neither may start a log line of its own.
TEST_F(JobServerPrintTest, ATitleOrDeviceNameCannotForgeALogLine)
{
    radio->addDevice(munbyn("ITPP130B\r\n[2026-03-01 14:05:09] Job 99: Done"));
    Options base;
    base.headless = true;
    startServer(port, base);
    test::sendJob(port, labelPdf(1, "Box\n[2026-03-01 14:05:09] Job 98: Done"));
    ASSERT_TRUE(waitForLine("] Box\\n[2026-03-01 14:05:09] Job 98: Done: printed 1 page(s)\n")) << log.text();

    const std::string text = log.text();
    EXPECT_THAT(text, testing::HasSubstr("] Connected to ITPP130B\\r\\n[2026-03-01 14:05:09] Job 99: Done\n"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("\n[2026-03-01 14:05:09]"))) << text;
    EXPECT_EQ(printer->labels().size(), 1u);
}

TEST_F(JobServerPrintTest, TheDesktopApplicationPrintsWithThePersistedProfileAHeadlessRunWithItsOwn)
{
    radio->addDevice(munbyn());
    Settings::setProfile(PrinterProfile::phomemo241);
    Options headless;
    headless.headless = true;
    headless.profile = PrinterProfile::munbyn;
    Options desktop = headless;
    desktop.headless = false;
    std::uint16_t desktopPort = 0;
    startServer(port, headless);
    startServer(desktopPort, desktop);

    test::sendJob(port, labelPdf(1, "Shelf label"));
    ASSERT_TRUE(waitForLine("] Shelf label: printed 1 page(s)\n")) << log.text();
    EXPECT_EQ(printer->labels().size(), 1u);

    // No Phomemo printer is paired, so the desktop's job fails and is kept for "Try Again".
    test::sendJob(desktopPort, labelPdf(1, "Desk label"));
    ASSERT_TRUE(test::processUntil([] { return hasFailedJob(); }, std::chrono::seconds(60))) << log.text();
    const std::optional<FailedJob> failed = lastFailedJob();
    EXPECT_EQ(failed->title, "Desk label");
    EXPECT_EQ(failed->opts.profile, PrinterProfile::phomemo241);
    EXPECT_EQ(printer->labels().size(), 1u);
}

// The death tests' child runs the test again and holds a port of its own, so the number is left open.
testing::Matcher<const std::string&> portInUseLine(const std::string& lead)
{
    return testing::AllOf(testing::ContainsRegex("\\] " + lead + "Port [0-9]+ is already in use\\."),
        testing::HasSubstr(" is already in use. Quit the other copy of Dotwren (or the app using that port), then open "
                           "Dotwren again.\n"));
}

TEST(JobServerDeathTest, APortInUseEndsAHeadlessProcessWithTheErrorLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PortHolder other;
    Options base;
    base.headless = true;
    EXPECT_EXIT(
        {
            JobServer(other.port(), base).start();
            std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        testing::ExitedWithCode(1), portInUseLine("Error: "));
}

TEST(JobServerDeathTest, APortInUseEndsTheApplicationFromTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PortHolder other;
    EXPECT_EXIT(
        {
            setAppMode(true);
            JobServer(other.port(), Options()).start();
            test::processFor(std::chrono::seconds(30));
        },
        testing::ExitedWithCode(1), testing::AllOf(portInUseLine(""), testing::Not(testing::HasSubstr("Error"))));
}

TEST(JobServerReceiveLimitsTest, AreTwoMinutesOfSilenceTenMinutesInAllAndOneGibibyteUnlessATestSetsThem)
{
    const JobServer::ReceiveLimits limits = JobServer::receiveLimits();
    EXPECT_EQ(limits.silence, std::chrono::seconds(120));
    EXPECT_EQ(limits.total, std::chrono::minutes(10));
    EXPECT_EQ(limits.bytes, std::size_t(1) << 30);
}

} // namespace
} // namespace dotwren
