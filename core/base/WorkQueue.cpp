#include "core/base/WorkQueue.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace dotwren {

WorkQueue::WorkQueue(std::size_t workerLimit, int niceness)
    : m_workerLimit(std::max<std::size_t>(workerLimit, 1))
    // Relative to the thread that makes the queue, so that a program started under `nice` keeps the order.
    , m_niceness(std::min(::getpriority(PRIO_PROCESS, id_t(::gettid())) + niceness, 19))
{
}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_arrived.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void WorkQueue::async(std::function<void()> work)
{
    std::lock_guard guard(m_lock);
    m_work.push_back(std::move(work));
    // A worker woken but not yet running still counts as free: one more then starts beside it.
    if (m_work.size() > m_idle && m_workers.size() < m_workerLimit)
        m_workers.emplace_back([this] { runWorker(); });
    m_arrived.notify_one();
}

void WorkQueue::waitUntilIdle()
{
    std::unique_lock guard(m_lock);
    m_wentIdle.wait(guard, [this] { return idle(); });
}

bool WorkQueue::isIdle()
{
    std::lock_guard guard(m_lock);
    return idle();
}

void WorkQueue::runWorker()
{
    // A new thread inherits the niceness of the one that started it, which may be a worker of another
    // queue: each worker takes the queue's own. Raising a priority again needs a privilege; without it
    // the worker keeps the lower one.
    const id_t thread = id_t(::gettid());
    if (::getpriority(PRIO_PROCESS, thread) != m_niceness)
        ::setpriority(PRIO_PROCESS, thread, m_niceness);
    std::unique_lock guard(m_lock);
    for (;;) {
        ++m_idle;
        if (idle())
            m_wentIdle.notify_all();
        m_arrived.wait(guard, [this] { return !m_work.empty() || m_ending; });
        --m_idle;
        if (m_work.empty())
            return;
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        guard.unlock();
        work();
        // Whatever the work holds is released before the lock is taken again.
        work = nullptr;
        guard.lock();
    }
}

} // namespace dotwren
