#include "jobs/pipeline/JobPipeline.h"

#include "core/base/Failure.h"
#include "core/base/Log.h"
#include "core/base/OutputFile.h"
#include "core/base/UserError.h"
#include "core/encode/Preview.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobFile.h"
#include "jobs/pipeline/LabelJobs.h"
#include "jobs/pipeline/SharedPrinter.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/JobControl.h"
#include "jobs/status/StatusCenter.h"
#include "links/base/ProcessStop.h"
#include "links/base/TimeScale.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <thread>

namespace dotwren {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
// The jobs of one delivery, built one at a time in sending order once the printer has said whether it
// wants segmented raster (none: nobody asked it).
struct JobBuilder {
    size_t total = 0;
    // The labels of one copy, each with its preview when one is asked for.
    size_t labels = 0;
    std::function<Bytes(std::optional<bool> segmented)> next;
};

// The pause between labels, so that the printer has finished one before the next arrives.
constexpr double pauseBetweenLabels = 1.2;
// Printers whose name says _LE drop longer writes.
constexpr int leChunkLimit = 120;

void updateStatus(const std::function<void(StatusCenter::Snapshot&)>& change) { StatusCenter::shared().update(change); }

// Stopped between labels as a print is; the file is then not written at all.
void writeDryRun(const std::string& path, const JobBuilder& build)
{
    const size_t written = writeJobFile(path, build.total, [&] {
        if (JobControl::isCancelled() || ProcessStop::raised())
            throw UserError::cancelled;
        return build.next(std::nullopt);
    });
    say("Dry run: " + std::to_string(written) + " bytes of TSPL in " + path);
}

int chunkFor(const std::string& printerName, int chunk)
{
    const bool lowEnergyName = QString::fromStdString(printerName).toUpper().contains(u"_LE");
    return lowEnergyName ? std::min(chunk, leChunkLimit) : chunk;
}

// Seconds with one decimal and a point whatever the locale.
std::string tenths(double seconds)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

void sendAll(PrinterConnection& connection, const JobBuilder& build, std::optional<bool> segmented, int chunk,
    const Options& opts, const JobProgress& progress)
{
    const int total = static_cast<int>(build.total);
    for (int i = 0; i < total; ++i) {
        if (JobControl::isCancelled())
            throw UserError::cancelled;
        const Bytes job = build.next(segmented);
        const Clock::time_point start = Clock::now();
        updateStatus([&](auto& status) { status.activity = Activity::printing(i + 1, total, 0); });
        const auto reportProgress = [&](double fraction) {
            updateStatus([&](auto& status) { status.activity = Activity::printing(i + 1, total, fraction); });
            if (progress)
                progress((i + fraction) / total);
        };
        if (progress)
            progress(double(i) / total);
        connection.send(job, chunk, opts.pacingMs, reportProgress, JobControl::isCancelled);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        say("Page " + std::to_string(i + 1) + "/" + std::to_string(total) + ": " + std::to_string(job.size())
            + " bytes in " + tenths(elapsed.count()) + " s");
        if (i + 1 < total)
            std::this_thread::sleep_for(scaled(pauseBetweenLabels));
    }
}

// Labels stream, so their files are written while they are sent: every file a job writes is tried
// before it looks for the printer, so that a wrong path fails at once and not after a search.
void checkOutputs(const Options& opts, size_t labels)
{
    if (opts.dryRun && !OutputFile::canCreate(*opts.dryRun))
        throw Failure("Cannot write " + *opts.dryRun);
    if (!opts.preview)
        return;
    const size_t previews = std::max(labels, size_t(1));
    for (size_t number = 1; number <= previews; ++number)
        if (const std::string path = previewPath(*opts.preview, number, previews); !OutputFile::canCreate(path))
            throw Failure("Cannot create " + path);
}

// The delivery shared by runJob and deliver: a dry-run file, or connect, build, send and disconnect.
void deliverJobs(const JobBuilder& build, const Options& opts, const JobProgress& progress)
{
    checkOutputs(opts, build.labels);
    if (opts.dryRun) {
        writeDryRun(*opts.dryRun, build);
        return;
    }
    const std::shared_ptr<PrinterConnection> connection = sharedPrinter(opts);
    updateStatus([](auto& status) { status.activity = Activity::connecting(); });
    // A failed connection leaves no link to close.
    const PrinterConnection::Reached printer = connection->connect(Settings::savedPrinterID(opts.profile));
    try {
        Settings::rememberPrinter(printer.id, printer.name, opts.profile);
        say("Connected to " + printer.name);
        const std::optional<bool> segmented
            = opts.profile.usesClassic() ? std::optional(connection->segmented()) : std::nullopt;
        sendAll(*connection, build, segmented, chunkFor(printer.name, opts.chunk), opts, progress);
    } catch (...) {
        connection->disconnect();
        throw;
    }
    connection->disconnect();
}

bool isCancellation(const UserError& error) { return error.title == UserError::cancelled.title; }

} // namespace

int runJob(const PrintContent& content, const Options& opts, const std::string& title, const JobProgress& progress)
{
    JobControl::reset();
    updateStatus([&](auto& status) {
        status.activity = Activity::preparing(title);
        status.event.reset();
    });
    std::optional<UserError> failure;
    try {
        // A document starts rendering now, so that its first label is ready once connected.
        const std::unique_ptr<LabelJobs> jobs = LabelJobs::of(content, opts);
        deliverJobs(
            { jobs->total(), jobs->labels(), [&](std::optional<bool> segmented) { return jobs->next(segmented); } },
            opts, progress);
        const int pages = static_cast<int>(jobs->labels());
        updateStatus([&](auto& status) {
            status.activity = Activity::idle();
            status.lastJob = StatusCenter::LastJob { std::chrono::system_clock::now(), title, pages };
            status.lastError.reset();
        });
        setLastFailedJob(std::nullopt);
        return pages;
    } catch (const UserError& error) {
        if (isCancellation(error)) {
            updateStatus([&](auto& status) {
                status.activity = Activity::idle();
                status.event = UserError::cancelled.title;
            });
            throw;
        }
        failure = error;
    } catch (const std::exception& error) {
        failure = UserError::unreadable.withDetails(error.what());
    }
    recordFailedJob(content, opts, title, *failure);
    throw *failure;
}

int runJob(std::vector<std::uint8_t> data, const Options& opts, const std::string& title, const JobProgress& progress)
{
    return runJob(PrintContent::document(std::move(data)), opts, title, progress);
}

void deliver(const std::vector<std::vector<std::uint8_t>>& jobs, const Options& opts, const JobProgress& progress)
{
    // As a job does: a Stop pressed for an earlier print must not stop this one before it is sent.
    JobControl::reset();
    size_t taken = 0;
    deliverJobs({ jobs.size(), 0, [&](std::optional<bool>) { return jobs[taken++]; } }, opts, progress);
}

// A headless server offers no "Try Again": it keeps no job, which could be as large as the job server
// takes, for as long as it runs.
void recordFailedJob(const PrintContent& content, const Options& opts, const std::string& title, const UserError& error)
{
    if (!opts.headless)
        setLastFailedJob(FailedJob { content, opts, title });
    updateStatus([&](auto& status) {
        status.activity = Activity::idle();
        status.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), error };
        status.errorSeen = false;
    });
}

} // namespace dotwren
