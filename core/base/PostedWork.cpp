#include "core/base/PostedWork.h"

#include <QCoreApplication>
#include <QEvent>

namespace dotwren {

namespace {

QEvent::Type wakeUp()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

PostedWork::~PostedWork()
{
    // Orders the destruction after the last run on the object's thread in a way the sanitizer sees
    // (Qt's QThread::wait is invisible to it).
    std::lock_guard guard(m_lock);
    m_work.clear();
}

void PostedWork::post(std::function<void()> work)
{
    // The wake-up is made before the lock, so that its hand-over is covered by the lock too.
    QEvent* event = new QEvent(wakeUp());
    {
        std::lock_guard guard(m_lock);
        m_work.push_back(std::move(work));
    }
    // One wake-up per item: each runs the oldest item, so the list's order is the order of running.
    QCoreApplication::postEvent(this, event);
}

bool PostedWork::event(QEvent* event)
{
    std::unique_lock guard(m_lock);
    if (event->type() != wakeUp() || m_work.empty()) {
        guard.unlock();
        return QObject::event(event);
    }
    std::function<void()> work = std::move(m_work.front());
    m_work.pop_front();
    guard.unlock();
    work();
    return true;
}

} // namespace dotwren
