#pragma once

#include "core/base/PostedWork.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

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
    template <typename Work> std::invoke_result_t<Work&> sync(Work&& work)
    {
        using Result = std::invoke_result_t<Work&>;
        Completion<Result> completion;
        async([&] { completion.run(work); });
        return completion.wait();
    }

private:
    // The outcome of one sync call. It lives on the caller's stack; the queue's thread touches it for
    // the last time while holding its lock, so the caller may return as soon as it sees it finished.
    template <typename Result> class Completion {
    public:
        template <typename Work> void run(Work& work)
        {
            std::exception_ptr error;
            std::optional<Value> value;
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    value.emplace();
                } else {
                    value.emplace(work());
                }
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard guard(m_lock);
            m_value = std::move(value);
            m_error = std::move(error);
            m_done = true;
            m_finished.notify_one();
        }

        Result wait()
        {
            std::unique_lock guard(m_lock);
            m_finished.wait(guard, [this] { return m_done; });
            if (m_error)
                std::rethrow_exception(m_error);
            if constexpr (!std::is_void_v<Result>)
                return std::move(*m_value);
        }

    private:
        using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;

        std::mutex m_lock;
        std::condition_variable m_finished;
        bool m_done = false;
        std::optional<Value> m_value;
        std::exception_ptr m_error;
    };

    std::string m_label;
    QThread m_thread;
    PostedWork* m_context;
};

} // namespace dotwren
