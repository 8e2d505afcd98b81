#include "jobs/server/JobServer.h"

#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/base/ProcessEnd.h"
#include "core/base/UserError.h"
#include "jobs/pipeline/DocumentTitle.h"
#include "jobs/pipeline/DryRunJob.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/server/ReceivedBytes.h"
#include "jobs/status/AppMode.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dotwren {

namespace {

constexpr int backlog = 8;
constexpr std::chrono::milliseconds acceptRetryPause { 100 };
constexpr std::size_t readSize = 65536;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::mutex limitsLock;
JobServer::ReceiveLimits currentLimits;

// Set at start on the main thread and read there only.
std::function<void(const std::string&)>& portInUseAlert()
{
    static std::function<void(const std::string&)> alert;
    return alert;
}

// A job as it arrived, or why it was dropped.
struct Arrival {
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0; // every byte received, also of a dropped job
    std::string dropped; // empty for a job to handle
    // Dropped at a limit: the client sent its job as it meant to, and gets no other answer.
    bool overLimit = false;
};

// What waiting for the client's next bytes gave.
struct Read {
    enum Outcome { data, closed, silent, late, broken };
    Outcome outcome;
    std::size_t count = 0;
    int error = 0;
};

int pollMilliseconds(milliseconds wait) { return int(std::min<milliseconds::rep>(wait.count(), INT_MAX)); }

std::string tooLong(const JobServer::ReceiveLimits& limits)
{
    return "still sending after " + num(double(limits.total.count()) / 1000) + " seconds";
}

// A limit as people read it: 1073741824 bytes are "1 GiB", 600000 ms "10 minutes".
std::string byteLimit(std::size_t bytes)
{
    for (const auto& [size, unit] : { std::pair { std::size_t(1) << 30, " GiB" }, { std::size_t(1) << 20, " MiB" } })
        if (bytes >= size && bytes % size == 0)
            return std::to_string(bytes / size) + unit;
    return std::to_string(bytes) + " bytes";
}

std::string timeLimit(milliseconds time)
{
    if (time >= std::chrono::minutes(1) && time % std::chrono::minutes(1) == milliseconds(0))
        return std::to_string(time / std::chrono::minutes(1)) + " minutes";
    return num(double(time.count()) / 1000) + " seconds";
}

// The client's next bytes, read into the buffer, or why none come.
Read readSome(int connection, Clock::time_point deadline, milliseconds silence, std::vector<std::uint8_t>& buffer)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left <= milliseconds(0))
            return { Read::late };
        pollfd waiting { connection, POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, pollMilliseconds(std::min(left, silence)));
        // A signal is no end of the job: only the client, an error or a limit ends it. Silence that
        // lasts to the deadline is checked at the top.
        if ((ready < 0 && errno == EINTR) || (ready == 0 && left <= silence))
            continue;
        if (ready == 0)
            return { Read::silent };
        const ssize_t count = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return { Read::broken, 0, errno };
        return { count == 0 ? Read::closed : Read::data, std::size_t(count) };
    }
}

// Everything the client sends until it closes its side or stays silent past the limit. A job that
// takes too long or ends in a broken connection is dropped: cut off, it would print half a label. One
// that grows too large is dropped too, but the rest is read and thrown away until the client ends, so
// that the connection closes normally and CUPS takes the job as sent instead of sending it again.
Arrival receiveJob(int connection, const JobServer::ReceiveLimits& limits)
{
    const Clock::time_point deadline = Clock::now() + limits.total;
    std::vector<std::uint8_t> buffer(readSize);
    ReceivedBytes bytes;
    Arrival arrival;
    for (;;) {
        const Read read = readSome(connection, deadline, limits.silence, buffer);
        if (read.outcome == Read::data) {
            arrival.size += read.count;
            if (arrival.size <= limits.bytes)
                bytes.append(buffer.data(), read.count);
            else if (bytes.size() > 0)
                bytes = {};
            continue;
        }
        arrival.overLimit = arrival.size > limits.bytes || read.outcome == Read::late;
        if (arrival.size > limits.bytes)
            arrival.dropped = "larger than " + std::to_string(limits.bytes) + " bytes";
        else if (read.outcome == Read::late)
            arrival.dropped = tooLong(limits);
        else if (read.outcome == Read::broken)
            arrival.dropped = "connection broken (" + std::generic_category().message(read.error) + ")";
        else
            arrival.bytes = bytes.take();
        return arrival;
    }
}

// What the user is told of a job dropped at a limit.
UserError limitPassed(const Arrival& arrival, const JobServer::ReceiveLimits& limits)
{
    if (arrival.size > limits.bytes)
        return UserError::jobTooLarge(byteLimit(limits.bytes));
    return UserError::jobTooSlow(timeLimit(limits.total));
}

// The port the listener took: the one asked for, or the one the system chose for port 0.
std::uint16_t boundPort(int listener)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::string jobPrefix(int number) { return "Job " + std::to_string(number) + ": "; }

} // namespace

JobServer::JobServer(std::uint16_t port, Options options)
    : m_port(port)
    , m_baseOptions(std::move(options))
{
}

bool JobServer::start()
{
    // Taken here, so that the caller knows before it builds anything that the port is lost.
    const int listener = listen();
    if (listener < 0) {
        portInUse();
        return false;
    }
    // Said by the thread just before it waits in accept(), which holds a descriptor from then on.
    std::thread([server = *this, listener]() mutable {
        say("Listening on 127.0.0.1:" + std::to_string(boundPort(listener)));
        server.serve(listener);
    }).detach();
    return true;
}

JobServer::ReceiveLimits JobServer::receiveLimits()
{
    const std::lock_guard lock(limitsLock);
    return currentLimits;
}

void JobServer::setReceiveLimits(const ReceiveLimits& newLimits)
{
    const std::lock_guard lock(limitsLock);
    currentLimits = newLimits;
}

void JobServer::setPortInUseAlert(std::function<void(const std::string&)> alert)
{
    portInUseAlert() = std::move(alert);
}

// The listening socket, or -1 when the port cannot be had.
int JobServer::listen() const
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        fail("socket() failed");
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, backlog) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

void JobServer::portInUse() const
{
    const std::string message = "Port " + std::to_string(m_port)
        + " is already in use. Quit the other copy of Dotwren (or the app using that port), then open Dotwren again.";
    if (!isAppMode())
        fail(message);
    say(message);
    runOnMain([message] {
        if (portInUseAlert())
            portInUseAlert()(message);
        endProcess(1);
    });
}

void JobServer::serve(int listener)
{
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            acceptFailed(errno);
            continue;
        }
        m_acceptErrors.clear();
        receiveAndHandle(connection);
        // The allocator would keep what a big job freed for as long as the server idles.
        malloc_trim(0);
        ::close(connection);
    }
}

void JobServer::receiveAndHandle(int connection)
{
    const ReceiveLimits limits = receiveLimits();
    Arrival arrival = receiveJob(connection, limits);
    const int number = ++m_counter;
    say(jobPrefix(number) + "received " + std::to_string(arrival.size) + " bytes");
    if (!arrival.dropped.empty()) {
        say(jobPrefix(number) + "Not printed: " + arrival.dropped);
        // A broken connection is the client's failure, which it reports itself; a limit is ours to tell.
        if (arrival.overLimit)
            reportDroppedJob(limitPassed(arrival, limits).withDetails(arrival.dropped));
    } else if (!arrival.bytes.empty()) {
        jobQueue().sync([&] { handle(std::move(arrival.bytes), number); });
    }
}

// A signal or a client that left before being accepted is nothing to wait for. Other failures,
// such as running out of descriptors, last a while: try again after a pause instead of spinning,
// and log each kind once until a connection is accepted again.
void JobServer::acceptFailed(int error)
{
    if (error == EINTR || error == ECONNABORTED)
        return;
    if (m_acceptErrors.insert(error).second)
        say("Cannot accept a connection: " + std::generic_category().message(error));
    std::this_thread::sleep_for(acceptRetryPause);
}

void JobServer::handle(std::vector<std::uint8_t> bytes, int number)
{
    // Whatever one job does, the server goes on with the next.
    try {
        const Options opts = jobOptions();
        if (opts.dryRunDir) {
            saveDryRunJob(bytes, number, opts);
        } else {
            // Moved, not copied: a job may be as large as the size bound.
            const std::string title = documentTitle(bytes, "label");
            runJobReporting(std::move(bytes), opts, title);
        }
    } catch (const std::exception& error) {
        say(jobPrefix(number) + error.what());
    }
}

Options JobServer::jobOptions() const
{
    Options opts = Options::fromSettings();
    opts.names = m_baseOptions.names;
    opts.dryRunDir = m_baseOptions.dryRunDir;
    opts.headless = m_baseOptions.headless;
    if (m_baseOptions.headless || m_baseOptions.dryRunDir)
        opts.profile = m_baseOptions.profile;
    return opts;
}

} // namespace dotwren
