#include "jobs/server/JobServer.h"

#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/base/ProcessEnd.h"
#include "jobs/pipeline/DocumentTitle.h"
#include "jobs/pipeline/DryRunJob.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/status/AppMode.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace dotwren {

namespace {

constexpr int backlog = 8;
constexpr std::chrono::milliseconds acceptRetryPause { 100 };
constexpr std::size_t readSize = 65536;

std::atomic<std::chrono::milliseconds::rep> receiveTimeoutMs { 120'000 };

// Set at start on the main thread and read there only.
std::function<void(const std::string&)>& portInUseAlert()
{
    static std::function<void(const std::string&)> alert;
    return alert;
}

void setReceiveTimeoutOn(int connection)
{
    const auto ms = receiveTimeoutMs.load();
    timeval timeout {};
    timeout.tv_sec = static_cast<time_t>(ms / 1000);
    timeout.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// Everything the client sends until it closes its side, fails, or stays silent past the time-out.
std::vector<std::uint8_t> receiveJob(int connection)
{
    setReceiveTimeoutOn(connection);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(readSize);
    for (;;) {
        const ssize_t count = ::recv(connection, buffer.data(), buffer.size(), 0);
        // A signal is no end of the job: only the client, an error or the time-out ends it.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return bytes;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    }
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
    // The server never writes to its clients, but the process writes to sockets and pipes elsewhere
    // (Bluetooth links, tools): a peer that went away must give EPIPE there, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Taken here, so that the caller knows before it builds anything that the port is lost.
    const int listener = listen();
    if (listener < 0) {
        portInUse();
        return false;
    }
    // Said by the thread just before it waits in accept(), which holds a descriptor from then on.
    std::thread([server = *this, listener]() mutable {
        say("Listening on 127.0.0.1:" + std::to_string(server.m_port));
        server.serve(listener);
    }).detach();
    return true;
}

std::chrono::milliseconds JobServer::receiveTimeout() { return std::chrono::milliseconds(receiveTimeoutMs.load()); }

void JobServer::setReceiveTimeout(std::chrono::milliseconds timeout) { receiveTimeoutMs.store(timeout.count()); }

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
    const std::vector<std::uint8_t> bytes = receiveJob(connection);
    const int number = ++m_counter;
    say(jobPrefix(number) + "received " + std::to_string(bytes.size()) + " bytes");
    if (!bytes.empty())
        jobQueue().sync([&] { handle(bytes, number); });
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

void JobServer::handle(const std::vector<std::uint8_t>& bytes, int number)
{
    // Whatever one job does, the server goes on with the next.
    try {
        const Options opts = jobOptions();
        if (opts.dryRunDir)
            saveDryRunJob(bytes, number, opts);
        else
            runJobReporting(bytes, opts, documentTitle(bytes, "label"));
    } catch (const std::exception& error) {
        say(jobPrefix(number) + error.what());
    }
}

Options JobServer::jobOptions() const
{
    Options opts = Options::fromSettings();
    opts.names = m_baseOptions.names;
    opts.dryRunDir = m_baseOptions.dryRunDir;
    if (m_baseOptions.headless || m_baseOptions.dryRunDir)
        opts.profile = m_baseOptions.profile;
    return opts;
}

} // namespace dotwren
