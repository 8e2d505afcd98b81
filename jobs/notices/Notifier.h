#pragma once

#include "core/base/Recovery.h"
#include "core/base/SerialQueue.h"
#include "core/base/UserError.h"
#include "jobs/notices/Notifications.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace dotwren {

// Failure and information notices whose buttons lead to the remedy, in the desktop application only
// (app mode) and only while a notification service is there. The recovery the user picks is handed to
// onRecovery on the main thread; it is not acted on here.
class Notifier {
public:
    static Notifier& shared();

    // Set once at start, before any notice can be answered; called on the main thread.
    std::function<void(Recovery)> onRecovery;

    // Registers the "failure" and "problem" categories and listens for the user's responses, also while
    // no notification service is there; posting checks for the service each time. A failure notice
    // that shows the status's last error is withdrawn once that error is cleared (Bluetooth came back
    // on, the print window's notice was dismissed), as the application's own views clear it.
    void setUp();
    // Logs whether notices can be shown.
    void requestAuthorization();
    // The title of the job is not shown.
    void postFailure(const UserError& error, const std::string& jobTitle);
    // A job that was never taken whole: the failure notice, with no buttons and no click.
    void postDropped(const UserError& error);
    void postInfo(const std::string& title, const std::string& body);

    // A click on a notice or one of its buttons: "retry" is tryAgain; "fix" is the notice's recovery,
    // or runSetup where that is tryAgain or none; a click on the notice itself is its recovery.
    void didReceive(const NoticeResponse& response);
    static Recovery recoveryFor(const NoticeResponse& response);

private:
    Notifier() = default;

    static NoticeRequest failureNotice(const UserError& error);
    // Adds the failure notice, noting which last error of the status it shows, if any.
    void show(Notifications& notifications, const NoticeRequest& notice, const UserError& error);
    void withdrawIfCleared();

    std::once_flag m_observing;
    // The date of the status's last error that the failure notice shows; none when it shows another.
    std::mutex m_shownLock;
    std::optional<std::chrono::system_clock::time_point> m_shownError;

    // The notification service when notices may be shown, else none.
    static std::shared_ptr<Notifications> ready();
};

// Speaks the text for users of a screen reader, in app mode only. Callers on any thread return at once:
// asking for the screen reader may wait on the session bus, so that and the speech run on a queue of
// their own, in the order the announcements were made. The text is never logged.
void announce(const std::string& text);
// Where announcements are worked off, one at a time.
SerialQueue& announcementQueue();

} // namespace dotwren
