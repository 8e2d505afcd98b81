#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dotwren {

// Worker threads for the background pool (see Background.h). Work runs on whichever worker is free, in
// no promised order; a worker is started when work arrives and none is free, up to the limit, and runs at
// the niceness given above that of the thread that made the queue. The work travels under a std::mutex
// and condition variable, a hand-over the thread sanitizer sees (it cannot see inside Qt's thread pool).
// Work must not throw. Destroying the queue runs the work already given to it, then ends its workers.
class WorkQueue {
public:
    explicit WorkQueue(std::size_t workerLimit, int niceness = 0);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(std::function<void()> work);
    // Returns once all the work given so far has run and no more is waiting.
    void waitUntilIdle();
    bool isIdle();

private:
    void runWorker();
    bool idle() const { return m_work.empty() && m_idle == m_workers.size(); }

    const std::size_t m_workerLimit;
    const int m_niceness;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::condition_variable m_wentIdle;
    std::deque<std::function<void()>> m_work;
    std::size_t m_idle = 0;
    bool m_ending = false;
    std::vector<std::thread> m_workers;
};

} // namespace dotwren
