#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace dotwren {

// An object whose thread runs the work posted to it, in the order it was posted.
// The work travels in a list of our own under a std::mutex, and Qt's event queue carries only a wake-up,
// so that the thread sanitizer sees every hand-over (it cannot see inside Qt's own locks).
class PostedWork : public QObject {
public:
    ~PostedWork() override;

    void post(std::function<void()> work);

protected:
    bool event(QEvent* event) override;

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
};

} // namespace dotwren
