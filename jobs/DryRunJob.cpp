/*
 * Saves a job to files instead of printing it: the received bytes, PNG previews of the rendered
 * labels, and the TSPL they would be sent as.
 */
#include "DryRunJob.h"

#include "Failure.h"
#include "Log.h"
#include "Preview.h"
#include "Renderer.h"
#include "TsplEncoder.h"

#include <QFile>

namespace dotwren {

namespace {

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    QFile file(QString::fromStdString(path));
    const auto size = static_cast<qint64>(bytes.size());
    // A failed open, a short write or a failed flush each throw Failure naming the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush())
        throw Failure("Cannot write " + path);
}

} // namespace

void saveDryRunJob(const std::vector<std::uint8_t>& bytes, int number, const Options& opts)
{
    // dryRunDir must hold a value. Number 3 gives job-3.bin, job-3.tspl, and the base job-3.png
    // passed to writePreviews.
    const std::string& folder = opts.dryRunDir.value();
    const std::string base = folder + "/job-" + std::to_string(number);
    // The raw bytes are written before rendering, so they are on disk even when rendering throws.
    writeBytes(base + ".bin", bytes);
    const std::vector<MonoBitmap> labels = renderDocument(bytes, opts);
    writePreviews(labels, base + ".png");
    std::vector<std::uint8_t> tspl;
    // Every label's TSPL job is appended, in order, into one file.
    for (const std::vector<std::uint8_t>& job : tsplJobs(labels, opts))
        tspl.insert(tspl.end(), job.begin(), job.end());
    writeBytes(base + ".tspl", tspl);
    say("Job " + std::to_string(number) + ": " + std::to_string(labels.size()) + " page(s) saved in " + folder);
}

} // namespace dotwren
