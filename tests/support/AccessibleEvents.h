#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <vector>

namespace dotwren::test {

// The accessibility events the application sends while this lives, each with what its element read as
// the moment it was sent, which is what a screen reader hears. Events reach it only while accessibility
// is active (on the AT-SPI bus, see AccessibilityBus).
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        // The child the event names; -1 for the object itself.
        int child;
        QString name;
        bool checked;
        bool focused;
    };

    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    const std::vector<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The events of one type, in order.
    std::vector<Event> of(QAccessible::Event type) const;
    // Whether the screen reader was told that the object, or its child, took the focus.
    bool focusAnnounced(const QObject* object, int child = -1) const;

private:
    static void record(QAccessibleEvent* event);

    std::vector<Event> m_events;
};

} // namespace dotwren::test
