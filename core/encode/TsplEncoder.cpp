/*
 * Builds print jobs for one label or for a set of labels. tsplJob hands Bluetooth Classic profiles
 * to phomemoJob. For other profiles it joins a text header, the rows that RasterPacker packs and a
 * PRINT line into one byte vector. tsplJobs calls tsplJob once per label per copy, and each of
 * those jobs prints one label.
 */
#include "core/encode/TsplEncoder.h"

#include "core/base/Log.h"
#include "core/encode/PhomemoEncoder.h"
#include "core/encode/RasterPacker.h"

#include <string>

namespace dotwren {

namespace {

// The header ends with a comma after the BITMAP arguments, so the raster bytes appended right
// after it complete that command.
std::string header(const RasterPacker& raster, const Options& opts)
{
    const std::string bytesPerRow = std::to_string(raster.bytesPerRow());
    const std::string height = std::to_string(raster.height());
    return "SIZE " + bytesPerRow + " mm," + num(raster.height() * 0.125) + " mm\r\nCLS\r\nDIRECTION 0,0\r\nGAP "
        + num(opts.gapMM) + " mm,0 mm\r\nSPEED " + std::to_string(opts.speed) + "\r\nDENSITY "
        + std::to_string(opts.density) + "\r\nREFERENCE 0,0\r\nBITMAP " + std::to_string(opts.xOffset()) + ",0,"
        + bytesPerRow + "," + height + ",1,";
}

} // namespace

std::vector<std::uint8_t> tsplJob(
    const MonoBitmap& bitmap, const Options& opts, int copies, std::optional<bool> segmented)
{
    // Without an answer from the printer, only the D520 family is known to need segments.
    if (opts.profile.usesClassic())
        return phomemoJob(bitmap, opts, copies, segmented.value_or(opts.profile == PrinterProfile::phomemo520));
    const RasterPacker raster(bitmap);
    const std::string head = header(raster, opts);
    const std::string trailer = "\nPRINT 1," + std::to_string(copies) + "\n";
    std::vector<std::uint8_t> job;
    // Reserving the exact total lets the header, raster and trailer fill a single allocation.
    job.reserve(head.size() + raster.size() + trailer.size());
    job.insert(job.end(), head.begin(), head.end());
    raster.appendTo(job);
    job.insert(job.end(), trailer.begin(), trailer.end());
    return job;
}

std::vector<std::vector<std::uint8_t>> tsplJobs(
    const std::vector<MonoBitmap>& bitmaps, const Options& opts, std::optional<bool> segmented)
{
    std::vector<std::vector<std::uint8_t>> jobs;
    // Copies form the outer loop and every job is built with a copy count of 1, so two labels and
    // opts.copies of 3 give six jobs.
    for (int copy = 1; copy <= opts.copies; ++copy) {
        for (const MonoBitmap& bitmap : bitmaps)
            jobs.push_back(tsplJob(bitmap, opts, 1, segmented));
    }
    return jobs;
}

} // namespace dotwren
