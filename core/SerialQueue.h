#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

namespace dotwren {

// A named thread with its own Qt event loop that runs submitted work in order.
// Qt objects created by work on the queue live on its thread, so their signals and D-Bus replies
// arrive there too. Calling sync from the queue's own thread deadlocks. Work given to async must not throw
// (Qt's event loop cannot carry exceptions); sync hands an exception to its caller.
// Destroying the queue waits for the work already submitted.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }
    bool isCurrent() const;
    // An object living on the queue's thread, for parenting and connecting Qt objects.
    QObject* context() const { return m_context; }

    void async(std::function<void()> work);

    // Runs the work on the queue and waits; its result is returned and its exception rethrown here.
    template <typename Work>
    std::invoke_result_t<Work> sync(Work&& work)
    {
        using Result = std::invoke_result_t<Work>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Work>(work));
        std::future<Result> result = task->get_future();
        async([task] { (*task)(); });
        return result.get();
    }

private:
    std::string m_label;
    QThread m_thread;
    QObject* m_context;
};

} // namespace dotwren
