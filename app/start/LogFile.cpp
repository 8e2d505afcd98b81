#include "app/start/LogFile.h"

#include "core/base/Log.h"
#include "core/base/Version.h"
#include "core/base/XdgFolders.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

namespace {

constexpr off_t logSizeLimit = 1'000'000;

void deleteIfTooBig(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0 && status.st_size > logSizeLimit)
        ::unlink(path.c_str());
}

void appendStandardErrorTo(const std::string& path)
{
    const int log = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log < 0)
        return;
    ::dup2(log, STDERR_FILENO);
    ::close(log);
}

} // namespace

void redirectLogToFile()
{
    // Run from a shell, the log stays on the terminal.
    if (::isatty(STDERR_FILENO))
        return;
    const std::string path = logFilePath();
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    deleteIfTooBig(path);
    appendStandardErrorTo(path);
    say("Dotwren " + std::string(appVersion) + " started");
}

} // namespace dotwren
