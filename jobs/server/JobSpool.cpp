#include "jobs/server/JobSpool.h"

#include "core/base/Failure.h"
#include "core/base/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

namespace {

using Stage = SpooledJob::Stage;

// Written under this suffix; renamed to the accepted stage only once whole and synced.
const std::string partSuffix = ".part";
constexpr int stampDigits = 20;

std::string reason() { return std::strerror(errno); }

// A stem is the arrival time in nanoseconds, padded so that names sort in arrival order, and the
// process that wrote it: "00001765987654321000-4242".
bool isStem(const std::string& stem)
{
    const std::size_t dash = stem.find('-');
    const auto digits = [&](std::size_t from, std::size_t to) {
        return to > from && std::all_of(stem.begin() + long(from), stem.begin() + long(to), [](char c) {
            return c >= '0' && c <= '9';
        });
    };
    return dash == std::size_t(stampDigits) && digits(0, dash) && digits(dash + 1, stem.size());
}

std::string stamp(std::int64_t nanoseconds)
{
    std::string digits = std::to_string(nanoseconds);
    return std::string(std::size_t(std::max(0, stampDigits - int(digits.size()))), '0') + digits;
}

// The stage a spooled file's name gives, or none for a file that is no job of ours at any stage.
std::optional<Stage> stageOf(const std::string& suffix)
{
    for (const Stage stage : { Stage::accepted, Stage::again, Stage::sending })
        if (suffix == SpooledJob::suffix(stage))
            return stage;
    return std::nullopt;
}

void writeAll(int file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(file, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Failure("Cannot write the job: " + reason());
        bytes = bytes.subspan(std::size_t(count));
    }
}

// Made if missing; a folder there already must be the user's, and is made private.
int privateFolder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw Failure("Cannot make " + path + ": " + reason());
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        throw Failure("Cannot open " + path + ": " + reason());
    struct stat status { };
    if (::fstat(folder, &status) != 0 || status.st_uid != ::geteuid()
        || ((status.st_mode & 0077) != 0 && ::fchmod(folder, 0700) != 0)) {
        ::close(folder);
        throw Failure(path + " is not a private folder of this user");
    }
    return folder;
}

// The file of a name, locked for this process; -1 when it is gone, locked by a live process, or no
// regular file of the user's.
int lockedFile(int folder, const std::string& name)
{
    // Not blocking, so that a pipe put in its place cannot hold the start.
    const int file = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return -1;
    struct stat opened { };
    struct stat named { };
    // Once locked, the name must still lead to this file: its owner removes a settled job before it lets go.
    const bool ours = ::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
        && ::flock(file, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    if (!ours) {
        ::close(file);
        return -1;
    }
    return file;
}

} // namespace

JobSpool::JobSpool(const std::string& path)
    : m_path(path)
    , m_folder(privateFolder(path))
{
}

JobSpool::~JobSpool() { ::close(m_folder); }

std::string JobSpool::defaultPath() { return stateHome() + "/dotwren/spool"; }

SpooledJob JobSpool::keep(std::span<const std::uint8_t> bytes)
{
    std::int64_t now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    std::string stem;
    int file = -1;
    while (file < 0) {
        stem = stamp(now++) + "-" + std::to_string(::getpid());
        file
            = ::openat(m_folder, (stem + partSuffix).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST)
            throw Failure("Cannot write the job in " + m_path + ": " + reason());
    }
    try {
        if (::flock(file, LOCK_EX) != 0)
            throw Failure("Cannot lock the job: " + reason());
        writeAll(file, bytes);
        if (::fsync(file) != 0)
            throw Failure("Cannot write the job: " + reason());
        const std::string accepted = stem + SpooledJob::suffix(Stage::accepted);
        if (::renameat(m_folder, (stem + partSuffix).c_str(), m_folder, accepted.c_str()) != 0)
            throw Failure("Cannot write the job: " + reason());
        ::fsync(m_folder);
    } catch (...) {
        ::unlinkat(m_folder, (stem + partSuffix).c_str(), 0);
        ::close(file);
        throw;
    }
    return SpooledJob(m_folder, stem, Stage::accepted, file);
}

std::vector<SpooledJob> JobSpool::leftovers()
{
    std::vector<std::string> names;
    const int listed = ::fcntl(m_folder, F_DUPFD_CLOEXEC, 0);
    DIR* const folder = ::fdopendir(listed);
    if (!folder) {
        ::close(listed);
        throw Failure("Cannot read " + m_path + ": " + reason());
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder))
        names.emplace_back(entry->d_name);
    ::closedir(folder);
    std::sort(names.begin(), names.end());

    std::vector<SpooledJob> jobs;
    for (const std::string& name : names) {
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos || !isStem(name.substr(0, dot)))
            continue;
        const std::string suffix = name.substr(dot);
        const std::optional<Stage> stage = stageOf(suffix);
        if (!stage && suffix != partSuffix)
            continue;
        const int file = lockedFile(m_folder, name);
        if (file < 0)
            continue;
        if (stage) {
            jobs.emplace_back(m_folder, name.substr(0, dot), *stage, file);
        } else {
            ::unlinkat(m_folder, name.c_str(), 0);
            ::close(file);
        }
    }
    return jobs;
}

} // namespace dotwren
