/*
 * Turns a widget into a single accessible element, or hides it from screen readers, with one
 * factory shared by both calls. Each call sets a dynamic property and drops the widget's cached
 * interface. The factory then builds a LeafInterface that reports no children, so the labels
 * inside the widget are never exposed. A hidden widget also reports itself as invisible.
 */
#include "app/kit/AccessibleLeaf.h"

#include "app/kit/AccessibleRenewal.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace dotwren {

namespace {

const char* const leafRoleProperty = "dotwrenLeafRole";
const char* const hiddenProperty = "dotwrenHidden";

class LeafInterface : public QAccessibleWidget {
public:
    LeafInterface(QWidget* widget, QAccessible::Role role, bool hidden)
        : QAccessibleWidget(widget, role)
        , m_hidden(hidden)
    {
    }

    // With no children, focus and hit tests never descend into the labels inside; only the
    // widget's own name is read.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A hidden leaf is invisible even while the widget is shown; a widget that is really
        // invisible stays so.
        state.invisible = state.invisible || m_hidden;
        return state;
    }

private:
    bool m_hidden;
};

QAccessibleInterface* leafFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Hiding wins over a leaf role when both properties are set, and a hidden widget is reported
    // as static text.
    if (widget->property(hiddenProperty).toBool())
        return new LeafInterface(widget, QAccessible::StaticText, true);
    const QVariant role = widget->property(leafRoleProperty);
    // The role is stored as an int; the QVariant is invalid only when makeAccessibleLeaf never ran
    // for this widget.
    if (role.isValid())
        return new LeafInterface(widget, static_cast<QAccessible::Role>(role.toInt()), false);
    return nullptr;
}

void installFactory()
{
    // Both public calls come through here, so the factory is installed once, whichever runs first.
    static const bool installed = (QAccessible::installFactory(leafFactory), true);
    (void)installed;
}

} // namespace

void makeAccessibleLeaf(QWidget* widget, QAccessible::Role role)
{
    installFactory();
    widget->setProperty(leafRoleProperty, static_cast<int>(role));
    renewAccessible(widget);
}

void hideFromScreenReaders(QWidget* widget)
{
    installFactory();
    widget->setProperty(hiddenProperty, true);
    renewAccessible(widget);
}

} // namespace dotwren
