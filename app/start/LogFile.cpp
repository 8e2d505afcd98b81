/*
 * Points file descriptor 2 at the log file, so everything written to standard error lands there. A
 * fresh start first deletes an oversized log before reopening it; the append path skips that step
 * and never logs a start line.
 */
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
    // A missing file fails stat and is left for open to create.
    if (::stat(path.c_str(), &status) == 0 && status.st_size > logSizeLimit)
        ::unlink(path.c_str());
}

void appendStandardErrorTo(const std::string& path)
{
    // O_APPEND keeps each write at the end even when two processes share the log; dup2's copy on
    // descriptor 2 does not inherit O_CLOEXEC.
    const int log = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log < 0)
        return;
    ::dup2(log, STDERR_FILENO);
    ::close(log);
}

// Run from a shell, the log stays on the terminal: false then.
bool sendStandardErrorToLog(bool mayStartAfresh)
{
    if (::isatty(STDERR_FILENO))
        return false;
    const std::string path = logFilePath();
    // open with O_CREAT makes no folders, so the log's folder is made first.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    if (mayStartAfresh)
        deleteIfTooBig(path);
    appendStandardErrorTo(path);
    return true;
}

} // namespace

void redirectLogToFile()
{
    if (sendStandardErrorToLog(true))
        say("Dotwren " + std::string(appVersion) + " started");
}

void appendLogToFile() { sendStandardErrorToLog(false); }

} // namespace dotwren
