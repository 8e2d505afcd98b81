/*
 * Keeps the newest ticket each file was issued, under one lock; a new issue replaces the old, so
 * only the latest ticket passes isCurrent.
 */
#include "app/models/RenderTickets.h"

namespace dotwren {

void RenderTickets::issue(const Uuid& file, int ticket)
{
    std::lock_guard guard(m_lock);
    m_newest[file] = ticket;
}

void RenderTickets::forget(const Uuid& file)
{
    std::lock_guard guard(m_lock);
    m_newest.erase(file);
}

void RenderTickets::forgetAll()
{
    std::lock_guard guard(m_lock);
    m_newest.clear();
}

bool RenderTickets::isCurrent(const Uuid& file, int ticket) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_newest.find(file);
    // A file forgotten or never issued has no current ticket.
    return found != m_newest.end() && found->second == ticket;
}

} // namespace dotwren
