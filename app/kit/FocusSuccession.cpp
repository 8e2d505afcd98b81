/*
 * Keeps the keyboard focus in place while part of a window is rebuilt. The constructor records the
 * focused control inside the part, with its object name and its text. release takes the focus off
 * it before the rebuild. After the rebuild, handOver posts a queued call that gives the focus to
 * the first usable successor. namesakeIn and firstControlIn are the usual ways to find a
 * successor.
 */
#include "app/kit/FocusSuccession.h"

#include <QAbstractButton>
#include <QApplication>

namespace dotwren {

namespace {

QString controlText(const QWidget* widget)
{
    // A button's own text wins; a button without text, like any other widget, is known by its
    // accessible name.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return button->text();
    return widget->accessibleName();
}

} // namespace

FocusSuccession::FocusSuccession(const QWidget* part)
{
    QWidget* focused = QApplication::focusWidget();
    // Nothing is recorded unless the focus is on the part itself or on a widget inside it.
    if (!part || !focused || (focused != part && !part->isAncestorOf(focused)))
        return;
    m_held = true;
    m_control = focused;
    m_name = focused->objectName();
    m_text = controlText(focused);
}

void FocusSuccession::release()
{
    // m_control is a QPointer, so a control deleted since the constructor is null here and is
    // skipped.
    if (m_control && m_control->hasFocus())
        m_control->clearFocus();
}

void FocusSuccession::handOver(QObject* context, Successors successors) const
{
    if (!m_held)
        return;
    // A queued call runs after the events already posted, so the successors are looked up once the
    // rebuild has taken effect.
    QMetaObject::invokeMethod(
        context,
        [held = *this, successors = std::move(successors)] {
            // If the old control survived the rebuild and still holds a usable focus, nothing
            // moves.
            if (held.m_control && held.m_control->hasFocus() && usable(held.m_control))
                return;
            // The first usable successor that is not null gets the focus; the rest are never
            // looked at.
            for (QWidget* successor : successors(held))
                if (successor && usable(successor)) {
                    // One that took it meanwhile has been announced already.
                    if (!successor->hasFocus())
                        successor->setFocus(Qt::OtherFocusReason);
                    return;
                }
        },
        Qt::QueuedConnection);
}

QWidget* FocusSuccession::namesakeIn(const QWidget* area) const
{
    // Without a name or a text there is nothing to match, so no namesake is found.
    if (!area || (m_name.isEmpty() && m_text.isEmpty()))
        return nullptr;
    // A name given to the control says what it stands for better than its text, which may change with it.
    const auto same = [this](const QWidget* widget) {
        // With an object name only the name is compared, and the text is used only when no name
        // was set.
        return m_name.isEmpty() ? controlText(widget) == m_text : widget->objectName() == m_name;
    };
    // findChildren searches all descendants; the first match that is usable and a Tab stop wins.
    for (QWidget* widget : area->findChildren<QWidget*>())
        if (same(widget) && usable(widget) && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    return nullptr;
}

QWidget* FocusSuccession::firstControlIn(const QWidget* area)
{
    if (!area)
        return nullptr;
    // nextInFocusChain is a non-const method, which is why the const is cast away.
    QWidget* const start = const_cast<QWidget*>(area);
    const auto stop = [](QWidget* widget) {
        // A widget with a focus proxy is passed over, since focusing it would send the focus to
        // its proxy.
        return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && usable(widget);
    };
    if (stop(start))
        return start;
    // The focus chain is circular, so the loop ends when it comes back to the start.
    for (QWidget* widget = start->nextInFocusChain(); widget && widget != start; widget = widget->nextInFocusChain()) {
        if (!area->isAncestorOf(widget))
            continue;
        if (stop(widget))
            return widget;
    }
    return nullptr;
}

bool FocusSuccession::usable(const QWidget* widget)
{
    // Null, hidden, disabled and NoFocus widgets are all refused.
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

} // namespace dotwren
