#pragma once

#include "core/base/SerialQueue.h"
#include "jobs/notices/Notifications.h"
#include "platform/DBusSignal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace dotwren {

// Notices through org.freedesktop.Notifications on the session bus. Every call to the service is made
// on a queue of its own, so no caller waits for it; a newer notice with the same identifier replaces
// the older one through replaces_id; the user info stays here, keyed by the notice's id, until the
// service reports the notice's end. Ids are one service process's numbering, which starts again at 1
// when the service restarts, so they are kept with the owner that gave them out.
class FreedesktopNotifications : public Notifications {
public:
    FreedesktopNotifications() = default;
    ~FreedesktopNotifications() override;

    bool available() override;
    void setCategories(std::vector<NoticeCategory> categories) override;
    void setResponseHandler(std::function<void(const NoticeResponse&)> handler) override;
    void requestAuthorization(std::function<void(bool granted, std::optional<std::string> error)> done) override;
    void add(const NoticeRequest& notice) override;
    // Through CloseNotification, for a notice this service process showed.
    void remove(const std::string& identifier) override;

private:
    // Made on first use, since its thread needs the application object; until something is to be shown
    // (or asked of the service) there is no thread, and nothing to answer.
    SerialQueue& queue();
    void listen();
    void notify(const NoticeRequest& notice);
    void withdraw(const std::string& identifier);
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);
    void followOwner(const QString& owner);

    std::once_flag m_queueMade;
    std::unique_ptr<SerialQueue> m_queue;

    // Set from any thread, read on the queue.
    std::mutex m_registrationLock;
    std::map<std::string, std::vector<NoticeAction>> m_categories;
    std::function<void(const NoticeResponse&)> m_handler;

    // Touched on the queue only.
    std::map<std::string, std::uint32_t> m_lastIds;
    std::map<std::uint32_t, std::map<std::string, std::string>> m_userInfo;
    std::vector<std::unique_ptr<DBusSignal>> m_signals;
    // The unique bus name of the service process whose ids these are.
    QString m_owner;
};

} // namespace dotwren
