#pragma once

#include <QObject>

#include <functional>

namespace dotwren {

// Runs a view's redraw once per event-loop turn however many model changes ask for it. The redraw is a
// posted call, so work posted after the change (such as the step timing) runs after it.
class RedrawCoalescer : public QObject {
public:
    RedrawCoalescer(QObject* owner, std::function<void()> redraw);

    void request();
    bool pending() const { return m_pending; }

private:
    std::function<void()> m_redraw;
    bool m_pending = false;
};

} // namespace dotwren
