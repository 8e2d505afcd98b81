#pragma once

#include "jobs/notices/Notifications.h"

#include <mutex>

namespace dotwren::test {

// A notification service that records what it is asked, for tests of the code that posts notices.
// Install it with Notifications::install; respond() plays a click of the user.
class RecordingNotifications : public Notifications {
public:
    explicit RecordingNotifications(bool available = true)
        : m_available(available)
    {
    }

    bool available() override { return m_available; }
    void setCategories(std::vector<NoticeCategory> categories) override;
    void setResponseHandler(std::function<void(const NoticeResponse&)> handler) override;
    void requestAuthorization(std::function<void(bool granted, std::optional<std::string> error)> done) override;
    void add(const NoticeRequest& notice) override;
    void remove(const std::string& identifier) override;

    std::vector<NoticeRequest> notices() const;
    // The identifiers of the notices withdrawn, in order.
    std::vector<std::string> removed() const;
    std::vector<NoticeCategory> categories() const;
    int authorizationRequests() const;
    // How the next authorization request is answered.
    void answerAuthorization(bool granted, std::optional<std::string> error);
    // Calls the response handler as the service would; false when none is set.
    bool respond(const NoticeResponse& response);

private:
    const bool m_available;
    mutable std::mutex m_lock;
    std::vector<NoticeRequest> m_notices;
    std::vector<std::string> m_removed;
    std::vector<NoticeCategory> m_categories;
    std::function<void(const NoticeResponse&)> m_handler;
    int m_authorizationRequests = 0;
    bool m_granted = true;
    std::optional<std::string> m_authorizationError;
};

} // namespace dotwren::test
