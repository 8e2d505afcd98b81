#pragma once

#include "tests/support/FakeBusObject.h"

#include <QStringList>
#include <QVariantMap>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dotwren::test {

class NotificationServer;

// A notification server of the test's own on a private bus: it owns org.freedesktop.Notifications,
// records every Notify call, hands out ids from 1 up (keeping a replaced notice's id), and sends the
// user's clicks as signals when the test asks. It answers on a thread of its own, so that callers
// may wait for it on any thread.
class FakeNotificationService {
public:
    struct Notify {
        QString appName;
        std::uint32_t replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        std::uint32_t id = 0;
    };

    explicit FakeNotificationService(
        const std::string& busAddress, QStringList capabilities = { "actions", "body", "sound" });

    void setCapabilities(QStringList capabilities);
    std::vector<Notify> notices() const;
    // How often a client asked for the server's capabilities.
    int capabilityQueries() const;
    // Waits up to ten seconds for that many Notify calls in all.
    bool waitForNotices(size_t count) const;
    // The ids clients closed with CloseNotification, in order.
    std::vector<std::uint32_t> closedByClients() const;

    // The signals a server sends when the user clicks a notice or one of its buttons, and when it ends.
    void invokeAction(std::uint32_t id, const QString& actionKey);
    void close(std::uint32_t id, std::uint32_t reason);

private:
    friend class NotificationServer;
    std::uint32_t record(Notify notify);
    void recordClosed(std::uint32_t id);
    QStringList capabilities();

    mutable std::mutex m_lock;
    QStringList m_capabilities;
    mutable std::condition_variable m_changed;
    std::vector<Notify> m_notices;
    std::vector<std::uint32_t> m_closed;
    std::uint32_t m_nextId = 1;
    int m_capabilityQueries = 0;
    // Last, so that it is gone before the rest while the object may still answer.
    FakeBusObject m_object;
};

} // namespace dotwren::test
