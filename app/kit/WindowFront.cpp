/*
 * Raises windows and watches them close. bringToFront restores, shows, raises and activates a
 * window. The twice variant repeats this in a call queued on the controller and asks the getter
 * again each time. whenClosing attaches a child event filter that calls its callback at most once.
 */
#include "app/kit/WindowFront.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace dotwren {

namespace {

// Lives as the window's child, so it goes with the window.
class CloseFilter : public QObject {
public:
    CloseFilter(QWidget& window, std::function<void()> willClose)
        : QObject(&window)
        , m_willClose(std::move(willClose))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once: the window is gone for its controller after its first close event.
        if (watched == parent() && event->type() == QEvent::Close && m_willClose)
            std::exchange(m_willClose, nullptr)();
        // Returning false lets the close event still reach the window, which can accept or ignore
        // it there.
        return false;
    }

private:
    std::function<void()> m_willClose;
};

void bringNamedToFront(const std::function<QWidget*()>& window)
{
    if (QWidget* shown = window())
        bringToFront(*shown);
}

} // namespace

void bringToFront(QWidget& window)
{
    // Clears only the minimized flag, so a maximized or full-screen state is kept.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void bringToFrontTwice(QObject& controller, std::function<QWidget*()> window)
{
    bringNamedToFront(window);
    // Queued with the controller as context: if the controller is destroyed first, the second
    // attempt never runs.
    QMetaObject::invokeMethod(
        &controller, [window = std::move(window)] { bringNamedToFront(window); }, Qt::QueuedConnection);
}

// The filter is the window's child and is deleted along with it.
void whenClosing(QWidget& window, std::function<void()> willClose) { new CloseFilter(window, std::move(willClose)); }

} // namespace dotwren
