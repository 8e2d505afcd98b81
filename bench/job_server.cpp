// Jobs per second through the job server: one-page 4x6 inch PDF jobs sent over loopback into a
// dry-run folder, against writing the same jobs' dry-run files directly, without the socket. Then the
// server's resident memory before and after a 1,000-page job.
#include "core/base/BrokenPipes.h"
#include "jobs/pipeline/DryRunJob.h"
#include "jobs/server/JobServer.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace dotwren;

namespace {

constexpr int jobs = 100;
constexpr int rounds = 7;
constexpr int bigJobPages = 1000;
using Bytes = std::vector<std::uint8_t>;

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double direct(const std::vector<Bytes>& documents, const Options& opts)
{
    const auto start = std::chrono::steady_clock::now();
    for (int job = 1; job <= jobs; ++job)
        saveDryRunJob(documents[size_t(job) - 1], job, opts);
    return seconds(start);
}

// Waits for the server to listen: it starts on a thread of its own.
void waitUntilListening(std::uint16_t port)
{
    for (int attempt = 0;; ++attempt) {
        try {
            close(test::connectLoopback(port));
            return;
        } catch (const std::exception&) {
            if (attempt == 1000)
                throw;
            usleep(10'000);
        }
    }
}

double throughSocket(const std::vector<Bytes>& documents, std::uint16_t port)
{
    const auto start = std::chrono::steady_clock::now();
    // One job after the other, as CUPS sends them.
    for (const Bytes& document : documents)
        test::printJob(port, document);
    return seconds(start);
}

// Resident memory of this process, in MB.
double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    statm >> pages >> pages;
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

std::string makeFolder(const char* name)
{
    std::string pattern = std::string("/tmp/dotwren-bench-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    ignoreBrokenPipes();
    QCoreApplication app(argc, argv);
    std::vector<Bytes> documents;
    for (int job = 1; job <= jobs; ++job)
        documents.push_back(test::labelPdf(1, "Label " + std::to_string(job)));

    Options opts;
    opts.headless = true;
    opts.dryRunDir = makeFolder("direct");
    Options serverOptions = opts;
    serverOptions.dryRunDir = makeFolder("server");
    const std::uint16_t port = test::freeLoopbackPort();

    // The log lines of every job would drown the figures.
    const int savedStderr = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    JobServer(port, serverOptions).start();
    waitUntilListening(port);

    // One unmeasured round each brings the libraries' caches and the folders' files into being.
    direct(documents, opts);
    throughSocket(documents, port);
    std::vector<double> directTimes;
    std::vector<double> socketTimes;
    // Alternating rounds share out whatever else the machine is doing.
    for (int round = 0; round < rounds; ++round) {
        directTimes.push_back(direct(documents, opts));
        socketTimes.push_back(throughSocket(documents, port));
    }

    // A big job: every label of it is held at once, and the idle server should not keep that memory.
    const Bytes bigJob = test::labelPdf(bigJobPages, std::string("big job"));
    const double residentBefore = residentMB();
    test::printJob(port, bigJob);
    const double residentAfter = residentMB();
    dup2(savedStderr, STDERR_FILENO);

    std::sort(directTimes.begin(), directTimes.end());
    std::sort(socketTimes.begin(), socketTimes.end());
    const double directMedian = directTimes[rounds / 2];
    const double socketMedian = socketTimes[rounds / 2];
    std::printf(
        "%d one-page 4x6 PDF jobs (%zu bytes each), %d rounds, medians:\n", jobs, documents.front().size(), rounds);
    std::printf("  dry-run files written directly   %7.1f jobs/s  (%.3f s, best %.3f s)\n", jobs / directMedian,
        directMedian, directTimes.front());
    std::printf("  through the job server socket    %7.1f jobs/s  (%.3f s, best %.3f s)\n", jobs / socketMedian,
        socketMedian, socketTimes.front());
    // The best rounds are the least disturbed by other work on the machine.
    std::printf("  socket / direct time             %7.3f median, %.3f best  (%+.1f %% best)\n",
        socketMedian / directMedian, socketTimes.front() / directTimes.front(),
        (socketTimes.front() / directTimes.front() - 1) * 100);
    std::printf("Resident memory of the idle server around a %d-page job: %.1f MB before, %.1f MB after\n", bigJobPages,
        residentBefore, residentAfter);
    return 0;
}
