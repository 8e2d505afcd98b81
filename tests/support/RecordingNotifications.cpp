/*
 * Stands in for the notification service and records each call under one mutex. The getters return
 * copies, so a test can read them while other threads post. The authorization answer and the
 * response handler run only after the lock is released.
 */
#include "tests/support/RecordingNotifications.h"

namespace dotwren::test {

void RecordingNotifications::setCategories(std::vector<NoticeCategory> categories)
{
    std::lock_guard guard(m_lock);
    m_categories = std::move(categories);
}

void RecordingNotifications::setResponseHandler(std::function<void(const NoticeResponse&)> handler)
{
    std::lock_guard guard(m_lock);
    m_handler = std::move(handler);
}

void RecordingNotifications::requestAuthorization(
    std::function<void(bool granted, std::optional<std::string> error)> done)
{
    // The answer is read under the lock and given outside it, so a done callback that calls add,
    // remove or a getter does not block on the non-recursive mutex this call would still hold.
    std::unique_lock guard(m_lock);
    ++m_authorizationRequests;
    const bool granted = m_granted;
    const std::optional<std::string> error = m_authorizationError;
    guard.unlock();
    done(granted, error);
}

void RecordingNotifications::add(const NoticeRequest& notice)
{
    std::lock_guard guard(m_lock);
    m_notices.push_back(notice);
}

void RecordingNotifications::remove(const std::string& identifier)
{
    std::lock_guard guard(m_lock);
    m_removed.push_back(identifier);
}

std::vector<std::string> RecordingNotifications::removed() const
{
    std::lock_guard guard(m_lock);
    return m_removed;
}

std::vector<NoticeRequest> RecordingNotifications::notices() const
{
    std::lock_guard guard(m_lock);
    return m_notices;
}

std::vector<NoticeCategory> RecordingNotifications::categories() const
{
    std::lock_guard guard(m_lock);
    return m_categories;
}

int RecordingNotifications::authorizationRequests() const
{
    std::lock_guard guard(m_lock);
    return m_authorizationRequests;
}

void RecordingNotifications::answerAuthorization(bool granted, std::optional<std::string> error)
{
    std::lock_guard guard(m_lock);
    // Stays in effect for every later request until set again; before any call, requests are
    // granted with no error.
    m_granted = granted;
    m_authorizationError = std::move(error);
}

bool RecordingNotifications::respond(const NoticeResponse& response)
{
    std::unique_lock guard(m_lock);
    // Copied out so the handler runs unlocked and may itself call setResponseHandler or add.
    const std::function<void(const NoticeResponse&)> handler = m_handler;
    guard.unlock();
    if (!handler)
        return false;
    handler(response);
    return true;
}

} // namespace dotwren::test
