/*
 * Posts at most one queued redraw at a time and drops the requests that arrive while it waits.
 */
#include "app/kit/RedrawCoalescer.h"

namespace dotwren {

RedrawCoalescer::RedrawCoalescer(QObject* owner, std::function<void()> redraw)
    : QObject(owner)
    , m_redraw(std::move(redraw))
{
}

void RedrawCoalescer::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the redraw runs, so a request made during it posts another.
            m_pending = false;
            m_redraw();
        },
        Qt::QueuedConnection);
}

} // namespace dotwren
