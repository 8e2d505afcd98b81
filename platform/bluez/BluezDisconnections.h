#pragma once

#include "platform/bluez/BluezCall.h"

#include <QString>

#include <mutex>
#include <set>

namespace dotwren {

// The links this process asked BlueZ to close that BlueZ has not reported down yet. BlueZ answers
// Disconnect at once but keeps the link up for two more seconds, and a connection made meanwhile, by
// this process or the next one, rides on the dying link. Used from any thread.
class BluezDisconnections {
public:
    static BluezDisconnections& shared();

    void requested(const QString& devicePath);
    // BlueZ reported the link down, or the device gone.
    void ended(const QString& devicePath);
    bool pending(const QString& devicePath) const;
    // Waits, bounded, until BlueZ reports the device's link down.
    void waitUntilDown(const QString& devicePath, BluezWait wait);
    // Waits for every link still closing; run as the process ends.
    static void waitForAll();

private:
    BluezDisconnections() = default;

    mutable std::mutex m_lock;
    std::set<QString> m_paths;
};

} // namespace dotwren
