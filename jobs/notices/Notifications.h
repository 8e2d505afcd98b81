#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

// A button of a notice.
struct NoticeAction {
    std::string identifier;
    std::string title;
};

// A named set of buttons; a notice names its category instead of listing buttons.
struct NoticeCategory {
    std::string identifier;
    std::vector<NoticeAction> actions;
};

struct NoticeRequest {
    // A newer notice with the same identifier replaces the older one.
    std::string identifier;
    std::string title;
    std::string body;
    bool sound = false;
    std::optional<std::string> category;
    // What a click on the notice itself does, in the words of the button that does the same (servers that
    // list a notice's actions show it); none when a click does nothing, and no click is offered.
    std::optional<std::string> clickTitle;
    // Kept with the notice and handed back with the user's response.
    std::map<std::string, std::string> userInfo;
};

// The user clicked a notice (an action identifier of "default") or one of its buttons.
struct NoticeResponse {
    std::string actionIdentifier;
    std::map<std::string, std::string> userInfo;
};

// The desktop's notification service, as the notifier needs it.
class Notifications {
public:
    virtual ~Notifications() = default;

    // Whether a notification service is there to show notices at all.
    virtual bool available() = 0;
    virtual void setCategories(std::vector<NoticeCategory> categories) = 0;
    // The handler is called on a thread of the implementation's choosing.
    virtual void setResponseHandler(std::function<void(const NoticeResponse&)> handler) = 0;
    // Answers later, on a thread of the implementation's choosing, with the error's description on failure.
    virtual void requestAuthorization(std::function<void(bool granted, std::optional<std::string> error)> done) = 0;
    // Hands the notice over without waiting for the service.
    virtual void add(const NoticeRequest& notice) = 0;
    // Withdraws the shown notice with that identifier, if one is shown; without waiting for the service.
    virtual void remove(const std::string& identifier) = 0;

    // The process-wide implementation: none that is available until one is installed.
    static std::shared_ptr<Notifications> current();
    static void install(std::shared_ptr<Notifications> notifications);
};

} // namespace dotwren
