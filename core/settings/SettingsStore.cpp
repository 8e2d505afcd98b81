#include "core/settings/SettingsStore.h"

#include "core/base/Guarded.h"
#include "core/base/Log.h"
#include "core/base/XdgFolders.h"

#include <QSettings>
#include <QString>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {

namespace {

// A settings file that is there but not a regular file (a pipe, a device, a folder) could block or
// never end: it counts as absent and is left as it is.
bool isSpecialFile(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::string specialFileReason(const std::string& path)
{
    struct stat status { };
    const bool folder = ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return folder ? "it is a folder, not a file" : "it is not a regular file";
}

// With QSettings' own lock file alone, two processes writing at once now and then each wrote over the
// other's new key: every write also holds an exclusive lock on the folder the file is in. A folder
// that is not there yet is not locked; QSettings makes it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

Guarded<SettingsStore::WriteFailureHandler>& writeFailureHandler()
{
    static auto* const handler = new Guarded<SettingsStore::WriteFailureHandler>;
    return *handler;
}

std::string failureReason(QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return "the file is not a settings file";
    return "the file or its folder can’t be written, or the disk is full";
}

void tellNotWritten(const std::string& key, const std::string& reason)
{
    say("Settings: " + key + " not saved in " + SettingsStore::path() + ": " + reason);
    if (const SettingsStore::WriteFailureHandler handler = writeFailureHandler().get())
        handler(key, reason);
}

// QSettings keeps a change that did not reach the file in its cache of the file, where every later read
// would see it and a later write would save it unasked: it is set back to what it was, which is what
// the file holds.
void writeOrUndo(QSettings& settings, const QString& key, const std::function<void()>& change)
{
    const QVariant before = settings.value(key);
    change();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return;
    const std::string reason = failureReason(settings.status());
    if (before.isValid())
        settings.setValue(key, before);
    else
        settings.remove(key);
    tellNotWritten(key.toStdString(), reason);
}

} // namespace

void SettingsStore::setWriteFailureHandler(WriteFailureHandler handler)
{
    writeFailureHandler().exchange(std::move(handler));
}

std::string SettingsStore::path() { return configHome() + "/com.orvenal.plattix.settings.ini"; }

std::optional<std::string> SettingsStore::string(const std::string& key) const
{
    if (isSpecialFile(path()))
        return std::nullopt;
    // sync() re-reads the file when another process changed it.
    QSettings settings(QString::fromStdString(path()), QSettings::IniFormat);
    settings.sync();
    const QVariant value = settings.value(QString::fromStdString(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void SettingsStore::setString(const std::string& key, const std::string& value) const
{
    if (isSpecialFile(path()))
        return tellNotWritten(key, specialFileReason(path()));
    // sync() writes under QSettings' lock file, merging this change into what is on disk.
    const FolderLock lock(configHome());
    QSettings settings(QString::fromStdString(path()), QSettings::IniFormat);
    const QString name = QString::fromStdString(key);
    writeOrUndo(settings, name, [&] { settings.setValue(name, QString::fromStdString(value)); });
}

void SettingsStore::remove(const std::string& key) const
{
    if (isSpecialFile(path()))
        return tellNotWritten(key, specialFileReason(path()));
    const FolderLock lock(configHome());
    QSettings settings(QString::fromStdString(path()), QSettings::IniFormat);
    const QString name = QString::fromStdString(key);
    writeOrUndo(settings, name, [&] { settings.remove(name); });
}

} // namespace dotwren
