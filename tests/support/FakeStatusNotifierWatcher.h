#pragma once

#include "tests/support/FakeBusObject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dotwren::test {

class StatusNotifierWatcherServer;

// The StatusNotifierItem watcher of a desktop panel (KDE Plasma, GNOME's AppIndicator extension) on a
// private bus, with a host registered: applications then show their tray icons through it. It records
// the items that register and answers on a thread of its own.
class FakeStatusNotifierWatcher {
public:
    // Whether the panel's host is there with the watcher, or comes later (registerHost).
    enum class Host { registered, later };

    explicit FakeStatusNotifierWatcher(const std::string& busAddress, Host host = Host::registered);

    // The host registers, and the watcher says so, as the panel's part that shows the items starts.
    void registerHost();
    bool hostRegistered() const { return m_hostRegistered; }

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
    std::atomic<bool> m_hostRegistered;
    // Last, so that it is gone before the rest while the object may still answer.
    FakeBusObject m_object;
};

} // namespace dotwren::test
