#include "app/models/SettingsFileWatch.h"

#include "core/base/XdgFolders.h"
#include "core/settings/SettingsStore.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace dotwren {

namespace {

// A write is a few file operations; they are taken as one change.
constexpr int settleMs = 50;

} // namespace

SettingsFileWatch::SettingsFileWatch(QObject* parent)
    : QObject(parent)
    , m_stamp(stampNow())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &SettingsFileWatch::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    arm();
}

// The inode tells a replaced file from the old one even when its time and size are the same.
SettingsFileWatch::Stamp SettingsFileWatch::stampNow()
{
    struct stat status { };
    if (::stat(SettingsStore::path().c_str(), &status) != 0)
        return std::nullopt;
    return std::tuple { qint64(status.st_ino), qint64(status.st_size), qint64(status.st_mtim.tv_sec),
        qint64(status.st_mtim.tv_nsec) };
}

void SettingsFileWatch::arm()
{
    const QString folder = QString::fromStdString(configHome());
    const QString file = QString::fromStdString(SettingsStore::path());
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(file) && QFileInfo::exists(file))
        m_watcher.addPath(file);
}

// Other programs' files in the same folder change too: only a change of this file counts.
void SettingsFileWatch::settled()
{
    arm();
    const Stamp now = stampNow();
    if (now == m_stamp)
        return;
    m_stamp = now;
    emit changed();
}

} // namespace dotwren
