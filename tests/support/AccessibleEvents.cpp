/*
 * Collects Qt accessibility events into the AccessibleEvents object that is alive now. The
 * constructor points a file-level pointer at itself and installs a process-wide update handler;
 * the destructor removes both. Each event is copied with its element's name, checked and focused
 * state as they read when it was sent. The query methods filter that list.
 */
#include "tests/support/AccessibleEvents.h"

#include <stdexcept>

namespace dotwren::test {

namespace {

// The update handler is a plain function with no context, so this pointer is how it finds the
// recorder.
AccessibleEvents* recorder = nullptr;

} // namespace

AccessibleEvents::AccessibleEvents()
{
    // Throws before installing anything, so a failed construction leaves the handler and the
    // pointer as they were.
    if (!QAccessible::isActive())
        throw std::runtime_error("accessibility is not active: the test needs the AT-SPI bus");
    recorder = this;
    QAccessible::installUpdateHandler(&AccessibleEvents::record);
}

AccessibleEvents::~AccessibleEvents()
{
    QAccessible::installUpdateHandler(nullptr);
    recorder = nullptr;
}

void AccessibleEvents::record(QAccessibleEvent* event)
{
    // Drops events that arrive after the destructor cleared the pointer.
    if (!recorder)
        return;
    // Name, checked and focused stay empty and false when the event carries no accessible
    // interface.
    Event seen { event->type(), event->object(), event->child(), {}, false, false };
    if (QAccessibleInterface* element = event->accessibleInterface()) {
        seen.name = element->text(QAccessible::Name);
        seen.checked = element->state().checked;
        seen.focused = element->state().focused;
    }
    recorder->m_events.push_back(seen);
}

std::vector<AccessibleEvents::Event> AccessibleEvents::of(QAccessible::Event type) const
{
    std::vector<Event> found;
    for (const Event& event : m_events)
        if (event.type == type)
            found.push_back(event);
    return found;
}

// Child -1 matches only focus on the object itself, not on any of its children.
bool AccessibleEvents::focusAnnounced(const QObject* object, int child) const
{
    for (const Event& event : m_events)
        if (event.type == QAccessible::Focus && event.object == object && event.child == child)
            return true;
    return false;
}

} // namespace dotwren::test
