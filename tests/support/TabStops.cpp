/*
 * Renders widgets the way a screen reader announces them, working from Qt's accessibility
 * interfaces. spokenAs joins an element's label, role and value with " · ". spokenTabStops walks
 * the window's focus chain once round and keeps the widgets inside the given one that Tab would
 * stop on. spokenElements walks the accessibility tree depth first and keeps every visible element
 * that has a name.
 */
#include "tests/support/TabStops.h"

#include <QWidget>

namespace dotwren::test {

namespace {

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::ButtonMenu:
        return QStringLiteral("menu button");
    case QAccessible::RadioButton:
        return QStringLiteral("radio button");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::ComboBox:
        return QStringLiteral("combo box");
    case QAccessible::Slider:
        return QStringLiteral("slider");
    case QAccessible::SpinBox:
        return QStringLiteral("spin box");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::Client:
        return QStringLiteral("filler");
    case QAccessible::StaticText:
        return QStringLiteral("label");
    default:
        // Any other role is written as its numeric value.
        return QStringLiteral("role %1").arg(int(role));
    }
}

void collectElements(QAccessibleInterface* parent, QStringList& said)
{
    for (int index = 0; index < parent->childCount(); ++index) {
        QAccessibleInterface* element = parent->child(index);
        // An invisible element is skipped together with all its children. A nameless element is
        // not said, but its children still are.
        if (!element || element->state().invisible)
            continue;
        if (!element->text(QAccessible::Name).isEmpty())
            said << spokenAs(element);
        collectElements(element, said);
    }
}

QString labelOf(QAccessibleInterface* element)
{
    // The first labelling element's name takes precedence over the element's own, as when a buddy
    // label names a combo box.
    const auto labels = element->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return element->text(QAccessible::Name);
}

} // namespace

QString spokenAs(QAccessibleInterface* element)
{
    if (!element)
        return QStringLiteral("(nothing)");
    QString said = labelOf(element) + QStringLiteral(" · ") + roleName(element->role());
    const QString value = element->text(QAccessible::Value);
    // A combo box's text value is never used; it falls through to the numeric branch, which adds
    // something only when there is a value interface. For example, an element with no text value
    // whose value interface reports 3 between 0 and 10 reads "… · 3 of 0–10".
    if (!value.isEmpty() && element->role() != QAccessible::ComboBox)
        said += QStringLiteral(" · ") + value;
    else if (QAccessibleValueInterface* numeric = element->valueInterface())
        said += QStringLiteral(" · %1 of %2–%3")
                    .arg(numeric->currentValue().toString(), numeric->minimumValue().toString(),
                        numeric->maximumValue().toString());
    return said;
}

QStringList spokenTabStops(const QWidget* within)
{
    QStringList stops;
    const QWidget* start = within->window();
    // The focus chain is circular, so walking from the window's next widget until the window comes
    // round again visits each widget once, in Tab order.
    for (QWidget* widget = start->nextInFocusChain(); widget != start; widget = widget->nextInFocusChain()) {
        // Skipped: widgets outside within, widgets without Tab focus, widgets with a focus proxy
        // (the proxy takes the stop instead), widgets hidden relative to the window, and disabled
        // widgets.
        if ((widget != within && !within->isAncestorOf(widget)) || !(widget->focusPolicy() & Qt::TabFocus)
            || widget->focusProxy() || !widget->isVisibleTo(start) || !widget->isEnabled())
            continue;
        stops << spokenAs(QAccessible::queryAccessibleInterface(widget));
    }
    return stops;
}

QStringList spokenElements(const QWidget* within)
{
    QStringList said;
    // Only the descendants of within are said, not within itself. const_cast is needed because
    // queryAccessibleInterface takes a non-const pointer.
    collectElements(QAccessible::queryAccessibleInterface(const_cast<QWidget*>(within)), said);
    return said;
}

} // namespace dotwren::test
