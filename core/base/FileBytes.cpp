#include "core/base/FileBytes.h"

#include "core/base/Failure.h"
#include "core/base/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

namespace {

// Reads to the end of the file straight into the result, sized for the file first: a big scan or photo
// is held once, not copied. A file that grows while it is read still comes back whole.
bool readToEnd(int fd, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0) {
            bytes.resize(filled);
            return true;
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string openFailure(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return "there is no such file.";
    return "it can’t be opened (" + std::string(std::strerror(error)) + "). Check that you may open it.";
}

} // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    // Only a regular file has an end: a pipe or a device such as /dev/zero could block or never end.
    // Opening without blocking and checking what was opened, not the path, keeps a pipe from hanging
    // the open and a file swapped in after a check from being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Failure("Cannot read " + path + ": " + openFailure(errno));
    struct stat status { };
    std::vector<std::uint8_t> bytes;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && readToEnd(fd, static_cast<std::size_t>(status.st_size), bytes);
    const int error = errno;
    ::close(fd);
    if (!regular)
        throw Failure("Cannot read " + path + ": it isn’t a document but a folder, a device or another special file.");
    if (!read)
        throw Failure("Cannot read " + path + ": it couldn’t be read to its end (" + std::strerror(error) + ").");
    return bytes;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    OutputFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace dotwren
