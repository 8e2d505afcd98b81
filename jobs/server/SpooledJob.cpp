/*
 * Owns one spooled job's locked file and its own copy of the spool folder's descriptor. It renames
 * the file from one stage suffix to another, and it removes the file on destruction. A moved-from
 * object holds -1 in both, so only one object settles the job.
 */
#include "jobs/server/SpooledJob.h"

#include "core/base/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

SpooledJob::SpooledJob(int folder, std::string stem, Stage stage, int file)
    : m_folder(::fcntl(folder, F_DUPFD_CLOEXEC, 0))
    , m_stem(std::move(stem))
    , m_stage(stage)
    , m_file(file)
{
}

SpooledJob::~SpooledJob()
{
    // A moved-from object holds -1, so it neither removes the file nor closes anything.
    if (m_file < 0)
        return;
    // Removed before the lock goes with the descriptor, so that no other process finds it settled but unlocked.
    ::unlinkat(m_folder, fileName().c_str(), 0);
    ::fsync(m_folder);
    ::close(m_file);
    ::close(m_folder);
}

SpooledJob::SpooledJob(SpooledJob&& other) noexcept
    : m_folder(other.m_folder)
    , m_stem(std::move(other.m_stem))
    , m_stage(other.m_stage)
    , m_file(other.m_file)
{
    other.m_file = -1;
    other.m_folder = -1;
}

std::string SpooledJob::suffix(Stage stage)
{
    switch (stage) {
    case Stage::accepted:
        return ".job";
    case Stage::again:
        return ".again";
    case Stage::sending:
        return ".sending";
    }
    // Reached only for a value outside the enum, and then the suffix is empty.
    return {};
}

std::string SpooledJob::fileName() const { return m_stem + suffix(m_stage); }

std::vector<std::uint8_t> SpooledJob::bytes() const
{
    struct stat status { };
    if (::fstat(m_file, &status) != 0)
        throw Failure("Cannot read " + fileName() + ": " + std::strerror(errno));
    // Sized from the file as it stands; pread reads from offset 0 and leaves the descriptor's
    // position untouched.
    std::vector<std::uint8_t> bytes(std::size_t(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(m_file, bytes.data() + done, bytes.size() - done, off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        // A count of zero means the file ended before its stat size; that throws with no errno
        // reason.
        if (count <= 0)
            throw Failure("Cannot read " + fileName() + (count < 0 ? std::string(": ") + std::strerror(errno) : ""));
        done += std::size_t(count);
    }
    return bytes;
}

void SpooledJob::moveTo(Stage stage)
{
    if (stage == m_stage)
        return;
    const std::string from = fileName();
    const std::string to = m_stem + suffix(stage);
    // When the rename fails, m_stage is left as it was, so fileName() still names the file on
    // disk.
    if (::renameat(m_folder, from.c_str(), m_folder, to.c_str()) != 0)
        throw Failure("Cannot rename " + from + ": " + std::strerror(errno));
    m_stage = stage;
    ::fsync(m_folder);
}

} // namespace dotwren
