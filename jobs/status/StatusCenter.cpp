/*
 * Keeps the shared snapshot under one mutex. update changes it, gives it at once to the watchers
 * on the updating thread, and then hands the observers to the main queue.
 */
#include "jobs/status/StatusCenter.h"

#include "core/base/MainQueue.h"

namespace dotwren {

StatusCenter& StatusCenter::shared()
{
    // Never destroyed: job threads may still report while the process exits.
    static StatusCenter* const hub = new StatusCenter;
    return *hub;
}

StatusCenter::Snapshot StatusCenter::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

void StatusCenter::update(const std::function<void(Snapshot&)>& change)
{
    std::unique_lock guard(m_lock);
    change(m_current);
    for (const auto& watcher : m_watchers)
        watcher(m_current);
    // The observers are copied under the lock, so any observer added later is not called for this
    // change, and the main-thread block then runs without the lock.
    std::vector<std::function<void()>> observers = m_observers;
    guard.unlock();
    runOnMain([observers = std::move(observers)] {
        for (const std::function<void()>& observer : observers)
            observer();
    });
}

void StatusCenter::observe(std::function<void()> observer)
{
    std::lock_guard guard(m_lock);
    m_observers.push_back(std::move(observer));
}

void StatusCenter::watch(std::function<void(const Snapshot&)> watcher)
{
    std::lock_guard guard(m_lock);
    m_watchers.push_back(std::move(watcher));
}

} // namespace dotwren
