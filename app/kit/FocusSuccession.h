#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace dotwren {

// Keeps the keyboard focus, and the screen reader that follows it, in place while a part of a window is
// rebuilt: made before the rebuild, it notes the control inside the part that holds the focus; after it,
// the focus goes to that control's successor with one focus event, never to nothing and never on to
// whatever comes next in the Tab chain (such as the sidebar).
class FocusSuccession {
public:
    // The successors in order of preference, looked up once the rebuild has taken effect; none are skipped.
    using Successors = std::function<QList<QWidget*>(const FocusSuccession&)>;

    // No part, or one that is not there yet, holds nothing.
    explicit FocusSuccession(const QWidget* part);

    // Whether the part held the focus.
    bool held() const { return m_held; }
    // The text, or else the accessible name, of the control that held it.
    QString heldText() const { return m_text; }

    // Takes the focus off the control before it is deleted or hidden: Qt would move it on along the Tab
    // chain and tell the screen reader so, only for it to be taken away again.
    void release();

    // Once the events already posted have run (the redraws that the change set off), hands the focus to
    // the first usable successor, unless the control that held it still holds it and can be used.
    void handOver(QObject* context, Successors successors) const;

    // A usable control inside the area with the held control's object name, or without one its text: the
    // rebuilt one's namesake.
    QWidget* namesakeIn(const QWidget* area) const;
    // The area itself when it is a usable Tab stop, else the first one inside it, in Tab order.
    static QWidget* firstControlIn(const QWidget* area);
    // Shown, enabled and able to take the focus.
    static bool usable(const QWidget* widget);

private:
    bool m_held = false;
    QPointer<QWidget> m_control;
    QString m_name;
    QString m_text;
};

} // namespace dotwren
