#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace dotwren {

// One render for the queue. When its turn comes it is asked whether it is still wanted; what its render
// returns runs on the main thread.
struct RenderTask {
    std::function<bool()> wanted;
    std::function<std::function<void()>()> render;
};

// Renders several documents at once, one on each of a bounded number of threads, below the priority of the
// thread that made the queue. Renders start in the order they were submitted, and their results reach the
// main thread in that same order: as many in one turn of its event loop as fit in a few milliseconds, the rest
// in the turns after, so that a burst of small results does not hold the loop up. Destroying the queue
// drops the renders not yet started and waits for the others; so does the end of the process for a queue
// that still exists then.
class RenderQueue {
public:
    // The threads are named after the label.
    RenderQueue(const std::string& label, int threads, int niceness);

    // The renders that pay off side by side on this machine: one a core, and at most four, past which
    // they only add page faults and font work.
    static int defaultThreads();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // In their order; the threads are woken once for them all.
    void async(std::vector<RenderTask> tasks);

    // Drops the renders not yet started and waits for the others; nothing runs on the queue afterwards.
    void stop();

private:
    void work(const std::string& label, int niceness);
    void handOn(std::uint64_t number, std::function<void()> result);

    // Results in order on their way to the main thread; shared with the posted call that takes them, which
    // may run after the queue is gone.
    struct Outbox {
        std::mutex lock;
        std::queue<std::function<void()>> results;
        bool posted = false;
    };
    static void post(const std::shared_ptr<Outbox>& outbox);
    static void deliver(const std::shared_ptr<Outbox>& outbox);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::queue<std::pair<std::uint64_t, RenderTask>> m_waiting;
    std::uint64_t m_submitted = 0;
    // Results done before an earlier render's, held until their turn comes.
    std::map<std::uint64_t, std::function<void()>> m_done;
    std::uint64_t m_nextHandedOn = 0;
    bool m_stopping = false;
    const std::shared_ptr<Outbox> m_outbox = std::make_shared<Outbox>();
    std::vector<std::thread> m_workers;
};

} // namespace dotwren
