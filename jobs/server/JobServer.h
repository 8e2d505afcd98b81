#pragma once

#include "core/settings/Options.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dotwren {

class JobSpool;
class SpooledJob;

// Takes print jobs from CUPS: one TCP connection on 127.0.0.1 carries one job, the document's bytes,
// and the server never answers. Each job is printed through the job queue, or its files are written
// to the dry-run folder, before the next connection is read. A job to print is kept in the spool until
// it has printed or failed; at start, the jobs a server that died left there come first.
class JobServer {
public:
    JobServer(std::uint16_t port, Options options);

    // Takes the port on the calling thread, then runs the accept loop on a detached thread of its own for
    // the life of the process. Answers whether the port was taken; when it was not, a headless process has
    // ended and the app-mode alert is on its way to the main thread.
    bool start();

    // What receiving one job may take. A client silent for `silence` has sent its job; one still
    // sending after `total`, or sending more than `bytes`, has its job dropped, so that no client holds
    // the one-at-a-time queue for ever. Only tests make them smaller.
    struct ReceiveLimits {
        std::chrono::milliseconds silence { std::chrono::seconds(120) };
        std::chrono::milliseconds total { std::chrono::minutes(10) };
        std::size_t bytes = std::size_t(1) << 30;
    };
    static ReceiveLimits receiveLimits();
    static void setReceiveLimits(const ReceiveLimits& limits);

    // Shown on the main thread in app mode when the port is taken, with the message; the process ends
    // with status 1 once it returns. The desktop application installs its alert at start.
    static void setPortInUseAlert(std::function<void(const std::string& message)> alert);

private:
    int listen() const;
    void portInUse() const;
    void serve(int listener);
    void openSpool();
    void resumeLeftJobs();
    void receiveAndHandle(int connection);
    void acceptFailed(int error);
    void handle(std::vector<std::uint8_t> bytes, int number, SpooledJob* kept);
    Options jobOptions() const;

    std::uint16_t m_port;
    Options m_baseOptions;
    int m_counter = 0;
    std::set<int> m_acceptErrors; // the kinds logged since the last accepted connection
    std::shared_ptr<JobSpool> m_spool; // none for a dry run, or when the folder cannot be had
};

} // namespace dotwren
