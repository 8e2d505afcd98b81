#include "core/settings/SettingsStore.h"

#include "core/base/XdgFolders.h"

#include <QSettings>
#include <QString>

#include <sys/stat.h>

namespace dotwren {

namespace {

// A settings file that is there but not a regular file (a pipe, a device, a folder) could block or
// never end: it counts as absent and is left as it is.
bool isSpecialFile(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

} // namespace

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
        return;
    // sync() writes under QSettings' lock file, merging this change into what is on disk.
    QSettings settings(QString::fromStdString(path()), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.sync();
}

void SettingsStore::remove(const std::string& key) const
{
    if (isSpecialFile(path()))
        return;
    QSettings settings(QString::fromStdString(path()), QSettings::IniFormat);
    settings.remove(QString::fromStdString(key));
    settings.sync();
}

} // namespace dotwren
