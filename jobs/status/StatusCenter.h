#pragma once

#include "core/base/UserError.h"
#include "jobs/status/Activity.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

// The one record of what the printing side is doing, shared by the whole process. Every change
// calls every observer once, later, on the main thread; observers then read snapshot() themselves.
class StatusCenter {
public:
    struct LastJob {
        std::chrono::system_clock::time_point date;
        std::string title;
        // Labels rendered for the job, copies not counted.
        int pages = 0;
    };

    struct LastError {
        std::chrono::system_clock::time_point date;
        UserError error;
    };

    struct Snapshot {
        Activity activity;
        std::optional<LastJob> lastJob;
        std::optional<LastError> lastError;
        bool errorSeen = false;
        // A note on the last event that is neither a job result nor an error.
        std::optional<std::string> event;

        bool busy() const { return activity.kind() != Activity::Kind::idle; }
        bool hasUnseenError() const { return lastError.has_value() && !errorSeen; }
    };

    StatusCenter() = default;
    StatusCenter(const StatusCenter&) = delete;
    StatusCenter& operator=(const StatusCenter&) = delete;

    static StatusCenter& shared();

    Snapshot snapshot() const;

    // Runs change on the current snapshot under the lock, then posts one block to the main queue that
    // calls the observers registered at that moment. change must be short and must not call back into
    // the hub: the lock is not recursive. An empty change still makes every observer run.
    void update(const std::function<void(Snapshot&)>& change);

    // Observers are called in registration order and stay for the life of the hub.
    void observe(std::function<void()> observer);

    // Watchers get each snapshot as its change left it, on the updating thread under the lock, so they
    // see every step however slowly the main loop runs. They must be short and never call the hub.
    void watch(std::function<void(const Snapshot&)> watcher);

private:
    mutable std::mutex m_lock;
    Snapshot m_current;
    std::vector<std::function<void()>> m_observers;
    std::vector<std::function<void(const Snapshot&)>> m_watchers;
};

} // namespace dotwren
