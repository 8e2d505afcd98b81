#pragma once

#include "core/base/Recovery.h"
#include "core/base/SerialQueue.h"
#include "core/base/UserError.h"
#include "jobs/notices/Notifications.h"

#include <functional>
#include <memory>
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
    // no notification service is there; posting checks for the service each time.
    void setUp();
    // Logs whether notices can be shown.
    void requestAuthorization();
    // The title of the job is not shown.
    void postFailure(const UserError& error, const std::string& jobTitle);
    void postInfo(const std::string& title, const std::string& body);

    // A click on a notice or one of its buttons: "retry" is tryAgain; "fix" is the notice's recovery,
    // or runSetup where that is tryAgain or none; a click on the notice itself is its recovery.
    void didReceive(const NoticeResponse& response);
    static Recovery recoveryFor(const NoticeResponse& response);

private:
    Notifier() = default;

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
