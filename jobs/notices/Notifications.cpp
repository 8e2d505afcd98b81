#include "jobs/notices/Notifications.h"

#include "core/base/PlatformSlot.h"

namespace dotwren {

namespace {

// Without a notification service nothing can be shown, so nothing is asked of this one.
class NoNotifications : public Notifications {
public:
    bool available() override { return false; }
    void setCategories(std::vector<NoticeCategory>) override { }
    void setResponseHandler(std::function<void(const NoticeResponse&)>) override { }
    void requestAuthorization(std::function<void(bool, std::optional<std::string>)>) override { }
    void add(const NoticeRequest&) override { }
    void remove(const std::string&) override { }
};

} // namespace

std::shared_ptr<Notifications> Notifications::current() { return platformSlot<Notifications, NoNotifications>().get(); }

void Notifications::install(std::shared_ptr<Notifications> notifications)
{
    platformSlot<Notifications, NoNotifications>().set(std::move(notifications));
}

} // namespace dotwren
