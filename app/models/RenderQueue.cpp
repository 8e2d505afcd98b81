#include "app/models/RenderQueue.h"

#include "core/base/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace dotwren {

namespace {

// How long the main thread takes results in one turn of its event loop before it lets the loop turn.
constexpr std::chrono::milliseconds deliveryBudget(3);

} // namespace

RenderQueue::RenderQueue(std::string purpose, int width)
    : m_lane(std::move(purpose), width, BackgroundPriority::belowMain)
{
}

int RenderQueue::defaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 4); }

RenderQueue::~RenderQueue() { stop(); }

void RenderQueue::stop() { m_lane.stop(); }

void RenderQueue::async(std::vector<RenderTask> tasks)
{
    std::lock_guard guard(m_lock);
    for (RenderTask& task : tasks)
        m_lane.async([this, number = m_submitted++, task = std::move(task)] { run(number, task); });
}

void RenderQueue::run(std::uint64_t number, const RenderTask& task)
{
    std::function<void()> result = task.wanted() ? task.render() : std::function<void()> {};
    std::lock_guard guard(m_lock);
    handOn(number, std::move(result));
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
