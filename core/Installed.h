#pragma once

#include <memory>
#include <mutex>

namespace dotwren {

// The slot of a process-wide implementation that start-up installs (tests install simulations).
template <typename T>
class Installed {
public:
    std::shared_ptr<T> get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

    void set(std::shared_ptr<T> value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<T> m_value;
};

} // namespace dotwren
