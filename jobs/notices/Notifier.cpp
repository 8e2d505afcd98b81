/*
 * Posts failure and info notices through the installed Notifications service and turns the user's
 * clicks back into a Recovery for onRecovery. Each post first asks ready, which gives nothing
 * outside app mode or without an available service. All failure notices share the identifier
 * "failure", so a newer one replaces the older one. show notes under m_shownLock the date of the
 * status's last error that the notice matches, and withdrawIfCleared, run on each status change,
 * removes the notice once that error is gone or replaced. Announcements take a separate path
 * through a serial queue to the Announcer.
 */
#include "jobs/notices/Notifier.h"

#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "jobs/notices/Announcer.h"
#include "jobs/status/AppMode.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"

namespace dotwren {

namespace {

// recoveryFor compares responses against these identifiers, and the titles are the button labels.
const NoticeAction retryAction { "retry", "Try Again" };
const NoticeAction fixAction { "fix", "Troubleshoot…" };

// Reads the recovery that postFailure stored under "recovery". A notice without it, such as one
// from postDropped or postInfo, or one with an unknown raw value, gives none.
Recovery storedRecovery(const NoticeResponse& response)
{
    const auto entry = response.userInfo.find("recovery");
    if (entry == response.userInfo.end())
        return Recovery::none;
    return Recovery::fromRawValue(entry->second).value_or(Recovery::none);
}

} // namespace

Notifier& Notifier::shared()
{
    // This is never destroyed, because the service's response handler and the status observer keep
    // this pointer for the life of the process.
    static Notifier* const notifier = new Notifier;
    return *notifier;
}

std::shared_ptr<Notifications> Notifier::ready()
{
    if (!isAppMode())
        return nullptr;
    std::shared_ptr<Notifications> notifications = Notifications::current();
    if (!notifications->available())
        return nullptr;
    return notifications;
}

// Registered whether or not a service is there yet: one that starts after Dotwren (a common autostart
// order) still gets notices with their buttons, and its clicks are heard.
void Notifier::setUp()
{
    if (!isAppMode())
        return;
    const std::shared_ptr<Notifications> notifications = Notifications::current();
    notifications->setResponseHandler([this](const NoticeResponse& response) { didReceive(response); });
    notifications->setCategories({ { "failure", { retryAction, fixAction } }, { "problem", { fixAction } } });
    // call_once keeps repeated setUp calls from adding more than one status observer.
    std::call_once(m_observing, [this] { StatusCenter::shared().observe([this] { withdrawIfCleared(); }); });
}

// Under one lock with the check below, so that a withdrawal never overtakes a newer notice.
void Notifier::show(Notifications& notifications, const NoticeRequest& notice, const UserError& error)
{
    // The snapshot is taken before the lock. The date is noted only when the last error has the
    // same title, matched by title alone. Any other error leaves it empty, so no status change
    // withdraws that notice.
    const std::optional<StatusCenter::LastError> lastError = StatusCenter::shared().snapshot().lastError;
    std::lock_guard guard(m_shownLock);
    m_shownError = lastError && lastError->error.title == error.title ? std::optional(lastError->date) : std::nullopt;
    notifications.add(notice);
}

void Notifier::withdrawIfCleared()
{
    const std::optional<StatusCenter::LastError> lastError = StatusCenter::shared().snapshot().lastError;
    std::lock_guard guard(m_shownLock);
    // Example: the notice shows the error dated T. A status change that still has the error at T
    // keeps it, while one with no last error, or with a newer error at T2, removes it.
    if (!m_shownError || (lastError && lastError->date == *m_shownError))
        return;
    m_shownError.reset();
    // The fixed identifier takes away whichever failure notice is shown. Because show updates
    // m_shownError under the same lock, that notice is never a newer one.
    Notifications::current()->remove("failure");
}

void Notifier::requestAuthorization()
{
    const std::shared_ptr<Notifications> notifications = ready();
    if (!notifications)
        return;
    // The answer may come on any thread and is only logged.
    notifications->requestAuthorization([](bool granted, std::optional<std::string> error) {
        std::string line = std::string("Notifications ") + (granted ? "allowed" : "not allowed");
        if (error)
            line += ": " + *error;
        say(line);
    });
}

NoticeRequest Notifier::failureNotice(const UserError& error)
{
    NoticeRequest notice;
    notice.identifier = "failure";
    // Only the printer-not-found error, recognised by its title, gets a title of its own; every
    // other error keeps its title.
    notice.title
        = error.title == UserError::printerNotFound.title ? "Label didn’t print: printer not found" : error.title;
    notice.body = error.message;
    notice.sound = true;
    return notice;
}

void Notifier::postDropped(const UserError& error)
{
    if (const std::shared_ptr<Notifications> notifications = ready())
        show(*notifications, failureNotice(error), error);
}

void Notifier::postFailure(const UserError& error, const std::string&)
{
    const std::shared_ptr<Notifications> notifications = ready();
    if (!notifications)
        return;
    NoticeRequest notice = failureNotice(error);
    // The retry button is offered only when hasFailedJob holds and the error's recovery is
    // tryAgain. Otherwise the "problem" category offers only Troubleshoot.
    notice.category = hasFailedJob() && error.recovery == Recovery::tryAgain ? "failure" : "problem";
    notice.userInfo = { { "recovery", error.recovery.rawValue() } };
    // The click title comes from asking recoveryFor what a "default" click on this very notice
    // would do, so the words offered match what didReceive will hand on.
    notice.clickTitle = recoveryFor({ "default", notice.userInfo }).buttonTitle();
    show(*notifications, notice, error);
}

void Notifier::postInfo(const std::string& title, const std::string& body)
{
    const std::shared_ptr<Notifications> notifications = ready();
    if (!notifications)
        return;
    NoticeRequest notice;
    notice.identifier = "info";
    notice.title = title;
    notice.body = body;
    // Info notices have their own identifier, so they replace each other but never a failure
    // notice. They bypass show, which leaves m_shownError untouched.
    notifications->add(notice);
}

Recovery Notifier::recoveryFor(const NoticeResponse& response)
{
    // The stored value is read first, but retry ignores it: a "retry" response with empty userInfo
    // still gives tryAgain.
    const Recovery recovery = storedRecovery(response);
    if (response.actionIdentifier == retryAction.identifier)
        return Recovery::tryAgain;
    if (response.actionIdentifier == fixAction.identifier)
        return recovery == Recovery::tryAgain || recovery == Recovery::none ? Recovery(Recovery::runSetup) : recovery;
    return recovery;
}

void Notifier::didReceive(const NoticeResponse& response)
{
    const Recovery recovery = recoveryFor(response);
    // The recovery is worked out on the service's thread, while onRecovery is checked and called
    // on the main thread.
    runOnMain([this, recovery] {
        if (onRecovery)
            onRecovery(recovery);
    });
}

SerialQueue& announcementQueue()
{
    // Never destroyed: an announcement may still be on its way while the process exits.
    static SerialQueue* const queue = new SerialQueue("dotwren.announce");
    return *queue;
}

void announce(const std::string& text)
{
    // The text is copied into the task. App mode and the screen reader are checked when the task
    // runs, not when announce is called.
    announcementQueue().async([text] {
        if (!isAppMode())
            return;
        const std::shared_ptr<Announcer> announcer = Announcer::current();
        if (announcer->screenReaderOn())
            announcer->speak(text);
    });
}

} // namespace dotwren
