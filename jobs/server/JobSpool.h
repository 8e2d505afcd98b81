#pragma once

#include "jobs/server/SpooledJob.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotwren {

// The private folder in which the job server keeps each job it accepted until the job has printed or
// failed, so that a server that dies finds the job again at its next start. Every file is written and
// synced under a name of its own before it counts, and is locked by the process that works on it, so
// that a second server on another port never takes a job that is still in hand.
class JobSpool {
public:
    // Makes the folder, or takes it when it exists, private to the user; throws Failure when it is
    // not a folder of the user's or cannot be made.
    explicit JobSpool(const std::string& path);
    ~JobSpool();
    JobSpool(const JobSpool&) = delete;
    JobSpool& operator=(const JobSpool&) = delete;

    // dotwren/spool in the user's state folder.
    static std::string defaultPath();

    const std::string& path() const { return m_path; }

    // Writes the job and syncs it and the folder: from then on it is accepted. Throws Failure.
    SpooledJob keep(std::span<const std::uint8_t> bytes);

    // The jobs that a process ended before settling, oldest first, each locked by this process now.
    // Files half written, of jobs never accepted, are removed; files of other names are left alone.
    std::vector<SpooledJob> leftovers();

private:
    std::string m_path;
    int m_folder;
};

} // namespace dotwren
