#pragma once

#include "tests/support/FakeBusObject.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace dotwren::test {

class StatusNotifierWatcherServer;

// The StatusNotifierItem watcher of a desktop panel (KDE Plasma, GNOME's AppIndicator extension) on a
// private bus, with a host registered: applications then show their tray icons through it. It records
// the items that register and answers on a thread of its own.
class FakeStatusNotifierWatcher {
public:
    explicit FakeStatusNotifierWatcher(const std::string& busAddress);

    // Waits up to ten seconds for an item to register; its bus name, empty when none came.
    QString waitForItem() const;
    // The bus names of the items registered so far.
    QStringList items() const;

private:
    friend class StatusNotifierWatcherServer;
    void record(const QString& item);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    QStringList m_items;
    // Last, so that it is gone before the rest while the object may still answer.
    FakeBusObject m_object;
};

} // namespace dotwren::test
