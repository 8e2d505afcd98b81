#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dotwren {

// Worker threads for work that blocks (system tools, the system's Bluetooth service, rendering a
// preview), so that it never holds up the main thread. Work runs on whichever worker is free, in no
// promised order; a worker is started when work arrives and none is free, up to the limit. The work
// travels under a std::mutex and condition variable, a hand-over the thread sanitizer sees (it cannot
// see inside Qt's thread pool). Work must not throw. Results for the main thread go back through
// runOnMain. Destroying the queue runs the work already given to it, then ends its workers.
//
// Where the process's background work goes:
// - here (workQueue(), runInBackground): blocking work that needs no order, such as a query of the
//   system's Bluetooth service, a system tool, a preview's render, a settings check;
// - a SerialQueue, one thread each, where order matters: the job queue (print jobs, printer searches and
//   connection checks, one printer at a time), each printer link's own queue (BLE, Classic), and the
//   announcements, notifications and speech, each in the order they were given;
// - the batch's RenderQueue: the print window's page renders, started and delivered in order, a few at a
//   time, below the main thread's priority;
// - a RenderChild's process: the labels of the document being printed, rendered ahead of the link;
// - threads of their own, for waits that last as long as something outside runs: the job server's
//   accept loop, for the life of the process, and the wait for a program the desktop launcher started.
class WorkQueue {
public:
    explicit WorkQueue(std::size_t workerLimit);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(std::function<void()> work);
    // Returns once all the work given so far has run and no more is waiting.
    void waitUntilIdle();

private:
    void runWorker();
    bool idle() const { return m_work.empty() && m_idle == m_workers.size(); }

    const std::size_t m_workerLimit;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::condition_variable m_wentIdle;
    std::deque<std::function<void()>> m_work;
    std::size_t m_idle = 0;
    bool m_ending = false;
    std::vector<std::thread> m_workers;
};

// The process's one work queue, with a worker per processor, made on first use and never destroyed:
// work may still be running in it while the process ends. An application object that goes first waits
// for the work given so far, so that no work reports to what the application has already torn down.
WorkQueue& workQueue();

// Runs the work on the process's work queue.
void runInBackground(std::function<void()> work);

} // namespace dotwren
