#include "core/base/Background.h"

#include "core/base/WorkQueue.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace dotwren {

namespace {

// A worker per processor at each priority: a worker keeps the priority it started with, since the system
// lets a thread lower its own priority but not raise it again.
struct Pool {
    WorkQueue normal { std::thread::hardware_concurrency(), 0 };
    WorkQueue belowMain { std::thread::hardware_concurrency(), belowMainNiceness };

    WorkQueue& at(BackgroundPriority priority)
    {
        return priority == BackgroundPriority::belowMain ? belowMain : normal;
    }
};

void waitForPool(Pool& pool)
{
    // Work at one priority may give work to the other.
    do {
        pool.normal.waitUntilIdle();
        pool.belowMain.waitUntilIdle();
    } while (!pool.normal.isIdle());
}

Pool& pool()
{
    static Pool* const made = [] {
        auto* const newPool = new Pool;
        if (QCoreApplication::instance())
            qAddPostRoutine([] { waitForPool(pool()); });
        else
            std::atexit([] { waitForPool(pool()); });
        return newPool;
    }();
    return *made;
}

void nameWorker(const std::string& purpose)
{
    thread_local std::string current;
    if (current == purpose)
        return;
    current = purpose;
    ::pthread_setname_np(::pthread_self(), purpose.substr(0, 15).c_str());
}

} // namespace

void runInBackground(std::string purpose, std::function<void()> work)
{
    pool().normal.async([purpose = std::move(purpose), work = std::move(work)] {
        nameWorker(purpose);
        work();
    });
}

void waitForBackgroundWork() { waitForPool(pool()); }

struct BackgroundLane::State {
    const std::string purpose;
    const int width;
    WorkQueue& workers;
    std::mutex lock;
    std::condition_variable settled;
    std::deque<std::function<void()>> waiting;
    int running = 0;
    bool stopped = false;

    // The next piece of work, or none when the lane has run dry or stopped: then one runner fewer.
    std::function<void()> take()
    {
        std::lock_guard guard(lock);
        if (stopped || waiting.empty()) {
            --running;
            settled.notify_all();
            return {};
        }
        std::function<void()> work = std::move(waiting.front());
        waiting.pop_front();
        return work;
    }

    // One piece a turn, then back to the pool's queue, so that other purposes get their turns between.
    static void runNext(const std::shared_ptr<State>& state)
    {
        std::function<void()> work = state->take();
        if (!work)
            return;
        nameWorker(state->purpose);
        work();
        // Whatever the work holds is released before the next piece starts.
        work = nullptr;
        state->workers.async([state] { runNext(state); });
    }
};

BackgroundLane::BackgroundLane(std::string purpose, int width, BackgroundPriority priority)
    : m_state(std::make_shared<State>(std::move(purpose), std::max(width, 1), pool().at(priority)))
{
}

BackgroundLane::~BackgroundLane() { stop(); }

void BackgroundLane::async(std::function<void()> work)
{
    std::lock_guard guard(m_state->lock);
    if (m_state->stopped)
        return;
    m_state->waiting.push_back(std::move(work));
    if (m_state->running == m_state->width)
        return;
    ++m_state->running;
    m_state->workers.async([state = m_state] { State::runNext(state); });
}

void BackgroundLane::stop()
{
    std::deque<std::function<void()>> dropped;
    std::unique_lock guard(m_state->lock);
    m_state->stopped = true;
    dropped.swap(m_state->waiting);
    // What the dropped work holds is released outside the lock, before the wait.
    guard.unlock();
    dropped.clear();
    guard.lock();
    m_state->settled.wait(guard, [this] { return m_state->running == 0; });
}

} // namespace dotwren
