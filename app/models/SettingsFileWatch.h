#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <optional>
#include <tuple>

namespace dotwren {

// Tells when the settings file changed, by this process, another one or an editor. Editors and
// QSettings replace the file whole, which ends a watch on the file: its folder is watched too, and
// the file watched again after each change.
class SettingsFileWatch : public QObject {
    Q_OBJECT

public:
    explicit SettingsFileWatch(QObject* parent = nullptr);

signals:
    // Once for a burst of changes, after it.
    void changed();

private:
    // What tells one version of the file from another: none while there is no file.
    using Stamp = std::optional<std::tuple<qint64, qint64, qint64, qint64>>;
    static Stamp stampNow();
    void arm();
    void settled();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_stamp;
};

} // namespace dotwren
