#pragma once

#include <mutex>
#include <utility>

namespace dotwren {

// A value shared between threads, reachable only while its lock is held.
template <typename Value> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(Value initial)
        : m_value(std::move(initial))
    {
    }

    // Runs fn on the value under the lock and returns what fn returns. fn must not reach this value again.
    template <typename Fn> decltype(auto) with(Fn&& fn)
    {
        std::lock_guard guard(m_lock);
        return std::forward<Fn>(fn)(m_value);
    }

    template <typename Fn> decltype(auto) with(Fn&& fn) const
    {
        std::lock_guard guard(m_lock);
        return std::forward<Fn>(fn)(std::as_const(m_value));
    }

    Value get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

    // Puts in the new value and hands back the old one: the caller releases it after the lock, so that
    // letting go of a large document or a connection never holds the lock up.
    Value exchange(Value value)
    {
        std::lock_guard guard(m_lock);
        std::swap(m_value, value);
        return value;
    }

private:
    mutable std::mutex m_lock;
    Value m_value {};
};

} // namespace dotwren
