#include "app/models/RenderQueue.h"

#include "core/base/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <pthread.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace dotwren {

namespace {

// The queues that exist. Those still there when the process returns from main stop first: a render
// left running would use statics that are destroyed after the exit handlers run.
std::mutex liveQueuesLock;
std::set<RenderQueue*>& liveQueues()
{
    static auto* const queues = new std::set<RenderQueue*>;
    return *queues;
}

// How long the main thread takes results in one turn of its event loop before it lets the loop turn.
constexpr std::chrono::milliseconds deliveryBudget(3);

void stopLiveQueues()
{
    std::lock_guard guard(liveQueuesLock);
    for (RenderQueue* queue : liveQueues())
        queue->stop();
}

void live(RenderQueue* queue)
{
    static std::once_flag registered;
    // Registered after the statics that exist before main, so the handler runs before they are destroyed.
    std::call_once(registered, [] { std::atexit(stopLiveQueues); });
    std::lock_guard guard(liveQueuesLock);
    liveQueues().insert(queue);
}

void gone(RenderQueue* queue)
{
    std::lock_guard guard(liveQueuesLock);
    liveQueues().erase(queue);
}

} // namespace

RenderQueue::RenderQueue(const std::string& label, int threads, int niceness)
{
    for (int index = 0; index < std::max(threads, 1); ++index)
        m_workers.emplace_back([this, label, niceness] { work(label, niceness); });
    live(this);
}

int RenderQueue::defaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 4); }

RenderQueue::~RenderQueue()
{
    gone(this);
    stop();
}

void RenderQueue::stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

void RenderQueue::async(std::vector<RenderTask> tasks)
{
    {
        std::lock_guard guard(m_lock);
        for (RenderTask& task : tasks)
            m_waiting.emplace(m_submitted++, std::move(task));
    }
    m_changed.notify_all();
}

void RenderQueue::work(const std::string& label, int niceness)
{
    // The system keeps at most 15 characters of a thread's name.
    ::pthread_setname_np(::pthread_self(), label.substr(0, 15).c_str());
    // Relative to what the thread inherited, so that a program started under `nice` keeps the order; the
    // renderer's own threads inherit it in turn.
    const id_t thread = id_t(::gettid());
    ::setpriority(PRIO_PROCESS, thread, ::getpriority(PRIO_PROCESS, thread) + niceness);
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        auto [number, task] = std::move(m_waiting.front());
        m_waiting.pop();
        lock.unlock();
        std::function<void()> result = task.wanted() ? task.render() : std::function<void()> {};
        lock.lock();
        handOn(number, std::move(result));
    }
}

// Called with the lock held, so that results reach the outbox in order.
void RenderQueue::handOn(std::uint64_t number, std::function<void()> result)
{
    m_done.emplace(number, std::move(result));
    bool handed = false;
    std::lock_guard guard(m_outbox->lock);
    for (auto next = m_done.find(m_nextHandedOn); next != m_done.end(); next = m_done.find(m_nextHandedOn)) {
        if (next->second) {
            m_outbox->results.push(std::move(next->second));
            handed = true;
        }
        m_done.erase(next);
        ++m_nextHandedOn;
    }
    if (handed)
        post(m_outbox);
}

// Called with the outbox's lock held. One posted call at a time takes the results, however many arrive
// meanwhile.
void RenderQueue::post(const std::shared_ptr<Outbox>& outbox)
{
    if (outbox->posted)
        return;
    outbox->posted = true;
    runOnMain([outbox] { deliver(outbox); });
}

void RenderQueue::deliver(const std::shared_ptr<Outbox>& outbox)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock guard(outbox->lock);
    outbox->posted = false;
    while (!outbox->results.empty()) {
        if (std::chrono::steady_clock::now() - start >= deliveryBudget) {
            // Posted from the main thread, it runs in the loop's next turn.
            post(outbox);
            return;
        }
        {
            const std::function<void()> result = std::move(outbox->results.front());
            outbox->results.pop();
            guard.unlock();
            result();
        }
        guard.lock();
    }
}

} // namespace dotwren
