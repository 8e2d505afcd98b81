#pragma once

#include "core/base/Background.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

namespace dotwren {

// One render for the queue. When its turn comes it is asked whether it is still wanted; what its render
// returns runs on the main thread.
struct RenderTask {
    std::function<bool()> wanted;
    std::function<std::function<void()>()> render;
};

// Renders several documents at once on a lane of the background pool, a bounded number at a time, below
// the main thread. Renders start in the order they were submitted, and their results reach the main
// thread in that same order: as many in one turn of its event loop as fit in a few milliseconds, the rest
// in the turns after, so that a burst of small results does not hold the loop up. Destroying the queue
// drops the renders not yet started and waits for the others.
class RenderQueue {
public:
    // The lane's workers carry the purpose as their name.
    RenderQueue(std::string purpose, int width);

    // The renders that pay off side by side on this machine: one a core, and at most four, past which
    // they only add page faults and font work.
    static int defaultThreads();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // In their order.
    void async(std::vector<RenderTask> tasks);

    // Drops the renders not yet started and waits for the others; nothing runs on the queue afterwards.
    void stop();

private:
    void run(std::uint64_t number, const RenderTask& task);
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
    std::uint64_t m_submitted = 0;
    // Results done before an earlier render's, held until their turn comes.
    std::map<std::uint64_t, std::function<void()>> m_done;
    std::uint64_t m_nextHandedOn = 0;
    const std::shared_ptr<Outbox> m_outbox = std::make_shared<Outbox>();
    // Last, so that it stops before what its renders use goes.
    BackgroundLane m_lane;
};

} // namespace dotwren
